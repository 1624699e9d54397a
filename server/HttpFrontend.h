// The HTTP listener in front of the game server.
#ifndef BRICKLORE_SERVER_HTTP_FRONTEND_H
#define BRICKLORE_SERVER_HTTP_FRONTEND_H

#include <string>

class GameServer;

// Serves until a stop signal (SIGINT, SIGTERM); false when it cannot bind.
bool runHttpFrontend(GameServer *inServer, const std::string &inAddress, int inPort,
                     std::string *outError);

#endif
