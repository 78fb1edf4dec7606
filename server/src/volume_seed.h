#pragma once

#include <QString>

struct ServerContext;

// Adds orders to the first shop (the lowest id) until it holds count of them, for measuring the
// server on a long history: three lines each, from the shop's own agents, stores and services,
// about a hundred a day back from today, a few thousand clients. The shop needs at least one
// agent, store and service (the demo company has them).
bool seedVolume(ServerContext& context, int count, QString& error);
