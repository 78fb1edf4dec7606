#pragma once

// What an order kept of what was handed over for it, in cents: M-Pesa first, up to the order's
// total, then the cash, less the change given back; what the total still lacks is due. An order
// never counts for more than it charged. The server adds up its days with this rule and the desk
// its chart from the ledger's figures of each order: header only, for both.

#include <QtGlobal>
#include <algorithm>

struct OrderTakings
{
    qint64 mpesaCents = 0;
    qint64 cashCents = 0;
    qint64 unpaidCents = 0;

    bool operator==(const OrderTakings&) const = default;
};

// totalCents: what the order charged; mpesaCents and cashCents: what was handed over each way;
// changeCents: what went back.
inline OrderTakings orderTakings(qint64 totalCents, qint64 mpesaCents, qint64 cashCents, qint64 changeCents)
{
    const qint64 total = std::max<qint64>(totalCents, 0);
    const qint64 kept = std::clamp<qint64>(mpesaCents + cashCents - changeCents, 0, total);
    const qint64 byMpesa = std::min(mpesaCents, kept);
    return {byMpesa, kept - byMpesa, total - kept};
}
