#include "api/api_client.h"

ApiClient::ApiClient(QNetworkAccessManager& network, const AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_settings(settings)
{
}
