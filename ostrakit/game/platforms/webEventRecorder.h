// Hooks through which the web request and socket handles of game.h are
// recorded and played back.
//
// Live, every answer a handle gives is reported to the recorder (none by
// default).  While a playback source is installed, no network traffic
// happens: the handles are answered from its pending events instead.
#ifndef OSTRAKIT_WEB_EVENT_RECORDER_H
#define OSTRAKIT_WEB_EVENT_RECORDER_H

// Web event types.
enum {
    WEB_EVENT_IN_PROGRESS = 0,
    WEB_EVENT_FINISHED = 1,
    WEB_EVENT_FAILED = -1,
    // Failed with an answer that is no usable HTTP response; the handle
    // answers -1 all the same.
    WEB_EVENT_FAILED_BAD_ANSWER = -2,
    WEB_EVENT_BODY = 2
};

// Socket event types.
enum {
    SOCKET_EVENT_SENT = 0,
    SOCKET_EVENT_SEND_FAILED = 1,
    SOCKET_EVENT_RECEIVED = 2,
    SOCKET_EVENT_RECEIVE_FAILED = 3
};

class WebEventRecorder {
  public:
    virtual ~WebEventRecorder() {}
    // inBody is null except for WEB_EVENT_BODY; inBodyLength is its length.
    virtual void registerWebEvent(int inHandle, int inType, const char *inBody,
                                  int inBodyLength) = 0;
    // inBodyBytes is null except for received data with a count above 0.
    virtual void registerSocketEvent(int inHandle, int inType, int inNumBodyBytes,
                                     const unsigned char *inBodyBytes) = 0;
};

// The recorded events, in file order, as the playback side holds them.
class WebEventPlayback {
  public:
    virtual ~WebEventPlayback() {}
    // The type of the first pending web event of the handle, left in place;
    // false when there is none.
    virtual bool peekWebEvent(int inHandle, int *outType) = 0;
    // Removes the first pending web event of the handle and hands over its
    // body (new[] string; null when it has none).
    virtual char *takeWebEvent(int inHandle) = 0;
    virtual bool peekSocketEvent(int inHandle, int *outType, int *outNumBodyBytes) = 0;
    // Removes the first pending socket event of the handle and hands over
    // its decoded bytes (new[]; null when it has none).
    virtual unsigned char *takeSocketEvent(int inHandle) = 0;
};

// Neither is owned; null switches recording off / returns to live use.
void setWebEventRecorder(WebEventRecorder *inRecorder);
void setWebEventPlayback(WebEventPlayback *inPlayback);

// The proxy handed to every new web request ("host" or "host:port"); null
// or "" for none.  Copied.
void setWebProxy(const char *inProxy);
// Reads the proxy from the setting "webProxy".
void loadWebProxySetting();

// Deletes every request and socket still in the tables, logging each
// request (the platform's exit clean-up).
void freeLingeringWebRequestsAndSockets();

#endif
