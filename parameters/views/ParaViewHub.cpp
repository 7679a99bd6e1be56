/*
 * Gives the single hub object, built on the first call and kept afterwards.
 */
#include "ParaViewHub.h"

CParaViewHub& CParaViewHub::Instance() {
    static CParaViewHub hub;
    return hub;
}
