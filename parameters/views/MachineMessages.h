#pragma once

#include <cstdint>
#include <functional>

class QObject;

// How a parameter window asks for the machine objects' posted messages (the main frame's
// message router): a handler per message, registered for as long as its owner lives.
using MachineMessageHandler =
    std::function<void(uint32_t nMessage, uintptr_t wParam, intptr_t lParam)>;
using MachineMessageSubscribe =
    std::function<void(uint32_t nMessage, QObject* owner, MachineMessageHandler handler)>;
