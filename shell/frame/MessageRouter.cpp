/*
 * Keeps message routes, each tied to its owner by a guarded pointer. Dispatch first drops routes
 * whose owner is gone, then calls the matching handlers in registration order.
 */
#include "MessageRouter.h"

#include <algorithm>

void CMessageRouter::Register(uint32_t nMessage, QObject* owner, Handler handler) {
    m_routes.push_back({nMessage, owner, std::move(handler)});
}

int CMessageRouter::Dispatch(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    // Pruning here keeps the list from growing as views close.
    std::erase_if(m_routes, [](const tagRoute& route) { return route.owner.isNull(); });
    // A handler may register further routes; walk a copy of the current ones.
    const std::vector<tagRoute> routes = m_routes;
    int handled = 0;
    for (const auto& route : routes) {
        // An earlier handler may have destroyed this owner during the same dispatch.
        if (route.message != nMessage || route.owner.isNull())
            continue;
        route.handler(nMessage, wParam, lParam);
        ++handled;
    }
    return handled;
}
