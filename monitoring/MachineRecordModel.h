#pragma once

#include "RecordModel.h"

class CKSLanHandle;
class CMachine;

// The record model of a machine object: its model's tables from the registry, its link
// and numbering, and the texts of the chosen language.
class CMachineRecordModel {
public:
    static tagRecordModel Of(const CMachine& machine, const CKSLanHandle* lan);
};
