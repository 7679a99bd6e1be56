#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

// Hands the private messages that reach the main frame to the views that asked for
// them, so that a new view registers itself instead of editing a central switch. A
// registration ends with its owner.
class CMessageRouter {
public:
    using Handler = std::function<void(uint32_t nMessage, uintptr_t wParam, intptr_t lParam)>;

    void Register(uint32_t nMessage, QObject* owner, Handler handler);
    // Calls every live handler of the message in registration order; how many ran.
    int Dispatch(uint32_t nMessage, uintptr_t wParam, intptr_t lParam);

private:
    struct tagRoute {
        uint32_t message;
        QPointer<QObject> owner;
        Handler handler;
    };
    std::vector<tagRoute> m_routes;
};
