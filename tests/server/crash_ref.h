#pragma once

#include <QString>
#include <QUuid>

// The reference of the crash test's order number index: the same in the test and in every run of
// the desk it kills.
inline QString crashOrderRef(int index)
{
    static const QUuid space = QUuid::fromString(QStringLiteral("6f1c2b52-5d3e-4a9b-9a61-2f0e8c1d7b40"));
    return QUuid::createUuidV5(space, QString::number(index)).toString(QUuid::WithoutBraces);
}
