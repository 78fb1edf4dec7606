#pragma once

#include "api/settings.h"

#include <QObject>

class QNetworkAccessManager;

// Sends the application's requests. Placeholder until the wire layer lands.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    ApiClient(QNetworkAccessManager& network, const AppSettings& settings, QObject* parent = nullptr);

private:
    QNetworkAccessManager& m_network;
    AppSettings m_settings;
};
