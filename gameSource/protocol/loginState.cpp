/*
 * Defines the shared login globals with the values they start with.
 */
#include "protocol/loginState.h"

char *serverURL = nullptr;
int userID = -1;
char *userEmail = nullptr;
char *downloadCode = nullptr;
int serverSequenceNumber = -1;
int playerIsAdmin = 0;
char *shutdownMessage = nullptr;
int webRetrySeconds = 10;
