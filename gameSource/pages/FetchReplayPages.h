// Fetching a tape from the server: one robbery of the player's house by its
// log id, or (for administrators) a house's self test by its owner.  While
// the answer is awaited the page shows only the waiting icon; a refusal or a
// garbled answer shows its message and the way back to the menu.
#ifndef BRICKLORE_FETCH_REPLAY_PAGES_H
#define BRICKLORE_FETCH_REPLAY_PAGES_H

#include "pages/MenuRequestPage.h"
#include "pages/RobberyLog.h"

// What the two fetch pages share: the request's life, the answer's
// refusals and the record they hand on.
class FetchReplayPage : public MenuRequestPage {
  public:
    FetchReplayPage();
    virtual ~FetchReplayPage();

    virtual char getRecordReady() { return mRecordReady; }
    // Emptied by the next fetch.
    virtual const RobberyLog &getLogRecord() { return mLogRecord; }
    virtual void makeActive(char inFresh) override;
    virtual void step() override;

  protected:
    // Starts mRequest for the log to fetch.
    virtual void startRequest() = 0;
    // Fills mLogRecord from a well-shaped answer; false if the shape is
    // wrong.
    virtual bool takeAnswer(const ServerResponse &inResponse) = 0;
    // The half-read record goes too.
    virtual void fail(const char *inStatusKey) override;

    char mRecordReady;
    RobberyLog mLogRecord;
};

class FetchRobberyReplayPage : public FetchReplayPage {
  public:
    FetchRobberyReplayPage();
    void setLogID(int inLogID) { mLogID = inLogID; }

  protected:
    virtual void startRequest() override;
    virtual bool takeAnswer(const ServerResponse &inResponse) override;

    int mLogID;
};

class FetchSelfTestReplayPage : public FetchReplayPage {
  public:
    FetchSelfTestReplayPage();
    virtual ~FetchSelfTestReplayPage();
    void setOwnerID(int inOwnerID) { mOwnerID = inOwnerID; }
    void setOwnerCharacterName(const char *inName);

  protected:
    virtual void startRequest() override;
    virtual bool takeAnswer(const ServerResponse &inResponse) override;

    int mOwnerID;
    char *mOwnerCharacterName;
};

#endif
