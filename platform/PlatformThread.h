#pragma once

#include <functional>
#include <mutex>
#include <thread>

// The recursive lock of the system (a critical section that its owner may re-enter).
using CRecursiveLock = std::recursive_mutex;

// Starts body on a new thread that asks for the highest scheduling priority the
// process may take (the strongest nice level, never a real-time class that could
// starve the machine); a refusal is ignored and the thread runs at normal priority.
// An exception escaping body is logged and ends only that thread.
std::thread StartHighPriorityThread(std::function<void()> body);
