#pragma once

#include "api_server.h"
#include "server_context.h"

#include <QString>
#include <optional>

// The shop that a request names in its "shop" field, when it exists.
std::optional<qint64> knownShop(ServerContext& context, const std::optional<QString>& field);

// The shop a list request names in its "shop" field. Without the field the answer is "500", and
// with one that is not an id it is "404" (an empty list): the failure is returned and shop is left
// alone. A shop narrowed away from another company reads as one that does not exist.
std::optional<Reply> shopOrFailure(const ApiRequest& request, qint64& shop);

// Whether the request may act on a record of this shop: always when it carries no signed-in
// caller (a server accepting claimed shops), else only for the caller's own shop.
bool reachesShop(const ApiRequest& request, qint64 shop);

// The person a form names (a staff user, an agent): "name", "email" and "phone", each read as its
// field must hold it; complete() when all three hold.
struct PersonFields
{
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;

    bool complete() const { return name && email && phone; }
};
PersonFields readPersonFields(const Form& form);

// Whether a callback of the payment provider carries the server's callback token (?token=), or
// the server accepts callbacks without one (a test bench only).
bool callbackAuthenticated(const ServerContext& context, const ApiRequest& request);
