#pragma once

#include <cstdint>

// What an answer did to the task in flight.
enum class enAnswerVerdict {
    None,     // not (yet) an answer to this task: keep waiting
    Finished, // the task is done with byResult (state 5)
    Failed,   // a bad answer: byResult is 101 or 102 and the attempt counts as failed (state 4)
};

struct tagAnswerOutcome {
    enAnswerVerdict enVerdict;
    uint8_t byResult;
};
