#pragma once

#include "FileBaseDefine.h"
#include "ModelData.h"
#include "RecordModel.h"

#include <initializer_list>
#include <memory>
#include <string>

// A small drive model for the record rows: group 1 holds the eight fault-record
// parameters (serial addresses 0x100 onwards, Ethernet 0x200 onwards), the alarm table
// has 140 entries named "E<position>" with codes 1000 + position, and three of the
// four status entries are recorded.
struct tagRecordFixture {
    explicit tagRecordFixture(const std::string& modelName, int link = kLinkSerial,
                              const std::string& language = "EN");

    std::shared_ptr<CModelData> data;
    tagMachineListRecord record;
    tagRecordModel model;
};

tagValueInfo Values(std::initializer_list<int32_t> values);
