// A host name or dotted IPv4 address together with a TCP port.
#ifndef OSTRAKIT_HOST_ADDRESS_H
#define OSTRAKIT_HOST_ADDRESS_H

class HostAddress {
  public:
    // Copies the address text.
    HostAddress(const char *inAddressString, int inPort);
    ~HostAddress();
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

    // Stored form: 32-bit big-endian length, the characters, 32-bit port.
    // serialize returns the byte count written into a buffer of
    // getSerializedLength() bytes; deserialize returns a new address or null
    // when the bytes are short or malformed.
    int getSerializedLength() const;
    int serialize(unsigned char *outBuffer) const;
    static HostAddress *deserialize(const unsigned char *inBuffer, int inLength,
                                    int *outBytesUsed);

    char *mAddressString;
    int mAddressLength;
    int mPort;
};

#endif
