// The player's login state and the request settings shared by every page
// that talks to the game server.  Set by the login and the game shell.
#ifndef BRICKLORE_LOGIN_STATE_H
#define BRICKLORE_LOGIN_STATE_H

// The game server's script URL, from the reflector; null before login.
extern char *serverURL;
// The player's numeric id; -1 when not logged in.
extern int userID;
extern char *userEmail;
// As typed: letters, digits and dashes; null when unknown.
extern char *downloadCode;
// The next ticket sequence number; every ticket made adds one.
extern int serverSequenceNumber;
extern int playerIsAdmin;
// The reason text of a server shutdown, or null.
extern char *shutdownMessage;
// Seconds before an unfinished request is restarted (setting of the same
// name, default 10).
extern int webRetrySeconds;

#endif
