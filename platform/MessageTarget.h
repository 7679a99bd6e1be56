#pragma once

#include <cstdint>

// A window that receives posted messages. Machine objects and worker threads never
// touch widgets: they post (message id, argument 1, argument 2) here, from any thread,
// and the receiver handles it later on its own thread.
class IMessageTarget {
public:
    virtual ~IMessageTarget() = default;
    virtual void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) = 0;
};
