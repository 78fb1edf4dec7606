#pragma once

class ApiServer;

// GET healthz: whether this server and its database answer, for a monitor or a load balancer.
void addHealthRoutes(ApiServer& server);
