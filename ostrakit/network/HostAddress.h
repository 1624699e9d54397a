// A host name or dotted IPv4 address together with a TCP port.
#ifndef OSTRAKIT_HOST_ADDRESS_H
#define OSTRAKIT_HOST_ADDRESS_H

#include "ostrakit/io/Serializable.h"

class HostAddress : public Serializable {
  public:
    // Copies the address text.
    HostAddress(const char *inAddressString, int inPort);
    ~HostAddress() override;
    HostAddress(const HostAddress &) = delete;
    HostAddress &operator=(const HostAddress &) = delete;

    HostAddress *copy() const;

    // True when the address is already in dotted IPv4 form.
    bool isNumerical() const;

    // A new address holding the dotted form of this one (a copy when it is
    // already dotted, otherwise the first IPv4 result of a name lookup),
    // same port; null when the name cannot be resolved.  May block for as
    // long as the system resolver takes; call it off the frame thread.
    HostAddress *getNumericalAddress() const;

    // Writes "%s:%d" to standard output.
    void print() const;

    // Stored form: a 32-bit length, the characters, the port as 32 bits
    // (big-endian).  Both return the bytes moved or -1; a failed or
    // implausible read leaves the address unchanged.
    int serialize(OutputStream *inOutputStream) override;
    int deserialize(InputStream *inInputStream) override;

    char *mAddressString;
    int mAddressLength;
    int mPort;
};

#endif
