// Serialises the system's name-lookup and address-to-text calls, which
// on some platforms hand back shared static buffers.
#ifndef OSTRAKIT_NETWORK_FUNCTION_LOCKS_H
#define OSTRAKIT_NETWORK_FUNCTION_LOCKS_H

#include <netinet/in.h>

#include "ostrakit/system/MutexLock.h"

// Never destroyed: a detached lookup thread may still be inside a lookup
// while the process exits.
class NetworkFunctionLocks {
  public:
    static MutexLock &mGetHostByNameLock;
    static MutexLock &mInet_ntoaLock;
};

// Looks a host name up (IPv4 only) under mGetHostByNameLock and stores its
// first address in outAddress.  False when the name does not resolve.
bool lookupIPv4Address(const char *inName, struct in_addr *outAddress);

#endif
