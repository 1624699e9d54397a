// An envelope: one precomputed loudness curve per note length in grid steps.
#ifndef BRICKLORE_MUSIC_ENVELOPE_H
#define BRICKLORE_MUSIC_ENVELOPE_H

class Envelope {
  public:
    // Attack, hold and release are fractions of the note's length: a linear
    // rise over the attack, full loudness over the hold, a linear fall to 0
    // over the release, silence after.  Curves are built for the note
    // lengths inMinNoteLengthInGridSteps .. inMaxNoteLengthInGridSteps.
    Envelope(double inAttackTime, double inHoldTime, double inReleaseTime,
             int inMinNoteLengthInGridSteps, int inMaxNoteLengthInGridSteps,
             int inGridStepDurationInSamples);
    ~Envelope();

    Envelope(const Envelope &) = delete;
    Envelope &operator=(const Envelope &) = delete;

    // The curve for a note length; an unsupported length is logged and
    // answered with the curve of the shortest supported length.
    double *getEnvelope(int inNoteLengthInGridSteps);
    // Samples in the curve getEnvelope gives for that length.
    int getEnvelopeLength(int inNoteLengthInGridSteps);

    // As getEnvelope without the log line (for the audio thread, which must
    // not wait on the log's lock); *outSupported tells whether the length
    // has its own curve.
    double *lookUpEnvelope(int inNoteLengthInGridSteps, int *outLength, bool *outSupported);

    int mActiveNoteCount;
    int mGridStepDurationInSamples;
    int mMinEnvNum;
    int mNumComputedEnvelopes;
    // Index L - 1 for note length L.
    int *mEvelopeLengths;
    double **mComputedEnvelopes;
};

#endif
