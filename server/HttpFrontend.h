// The HTTP listener in front of the game server: one event thread reads
// every connection's request without blocking, so idle or trickling
// connections hold nothing but their socket; whole requests go to one
// writer thread in batches (check-ins replayed first by a pool of their
// own), and each answer goes back in a single write.
#ifndef BRICKLORE_SERVER_HTTP_FRONTEND_H
#define BRICKLORE_SERVER_HTTP_FRONTEND_H

#include <cstddef>
#include <string>
#include <vector>

class GameServer;

struct FrontendLimits {
    // Time from accept to the last byte of the request, and again from the
    // answer being ready to its last byte taken; past it the connection is
    // closed without an answer.
    int requestTimeoutSeconds = 10;
    // Open connections at most (lowered to what the file limit allows).
    int maxConnections = 10000;
    // Check-ins replayed at once, before they join the writer's queue.
    int preparers = 8;
};

// What one request looks like once it has fully arrived.
struct HttpHead {
    std::string method;  // "GET" or "POST"
    std::string path;    // the target before '?'
    std::string query;   // after '?', still encoded
    size_t contentLength = 0;
};

// kTooLarge: a body longer than the limit; kHeadTooLarge: a head longer
// than its limit (found by the reader, never by parseHttpHead);
// kLengthRequired: a chunked body; kNotImplemented: another transfer coding.
enum class HeadVerdict { kGood, kBad, kTooLarge, kHeadTooLarge, kLengthRequired, kNotImplemented };

// Parses a request head (request line and header lines, without the blank
// line that ends it).  Only GET and POST of HTTP/1.x; a body must have one
// Content-Length and no transfer coding.
HeadVerdict parseHttpHead(const std::string &inHead, size_t inMaxBody, HttpHead *outHead);

// The whole answer as it goes on the wire: a 200 with a plain body, and the
// connection closes.
std::string httpAnswer(const std::string &inBody);

// The front end's own answer to a request it does not take: a malformed one
// gets the game's 200 "DENIED"; a body it does not read (chunked 411, other
// codings 501, too long 413) or a head too long (431) gets HTTP's own status,
// still with the body "DENIED".  The connection closes.
std::string httpRefusal(HeadVerdict inVerdict);

// Serves until a stop signal (SIGINT, SIGTERM); false when it cannot bind.
// One writer thread per server (each on its own database connection); the
// first prepares the check-ins.
bool runHttpFrontend(const std::vector<GameServer *> &inServers, const std::string &inAddress,
                     int inPort, const FrontendLimits &inLimits, std::string *outError);

#endif
