/*
 * Builds a small drive model for the record-text tests. Group 0 gets one filler parameter and
 * group 1 gets the eight fault-record parameters, named in English or Chinese by the language
 * code. The model also gets a 140-entry alarm table and four status entries. The machine-list
 * record's columns 10 and 11 give the first fault-record parameter and the count, and the record
 * model points at both the model data and that record. Values packs a list of integers into a
 * tagValueInfo.
 */
#include "RecordFixture.h"

#include <algorithm>

namespace {

// Addresses come from the position, so position 3 gives serial address 0x103, Ethernet address
// 0x203 and number 3. Every parameter is shown as a decimal.
tagParameter Parameter(int position, const std::string& name, const std::string& shortText,
                       int16_t scale) {
    tagParameter p;
    p.nSerialAddr = 0x100 + position;
    p.nEthernetAddr = 0x200 + position;
    p.nNumber = position;
    p.name = name;
    p.shortText = shortText;
    p.nScale = scale;
    p.nDisplayType = kDisplayDecimal;
    return p;
}

// Only Speed is built with record word 0; the other three status entries get 1.
tagStatusEntry Status(const std::string& name, int16_t scale, uint16_t record) {
    tagStatusEntry e;
    e.name = name;
    e.nScale = scale;
    e.wRecord = record;
    return e;
}

} // namespace

tagRecordFixture::tagRecordFixture(const std::string& modelName, int link,
                                   const std::string& language)
    : data(std::make_shared<CModelData>()) {
    // A filler group first, so that group 1's positions differ from the addresses.
    data->groups[0].parameters.push_back(Parameter(0x7F, "Filler", "-", 1));
    // The fault parameters as the model's tables name them in each language, so that the
    // titles are shortened as the real ones are.
    struct tagFaultParameter {
        const char* english;
        const char* chinese;
        const char* unit;
        int16_t scale;
    };
    const tagFaultParameter faultParameters[] = {
        {"Position at current fault", "故障时刻位置", "-", 1},
        {"Output frequency at the current fault", "故障时刻输出频率", "Hz", 100},
        {"Current fault bus voltage", "故障时刻母线电压", "V", 1},
        {"output current at current fault", "故障时刻输出电流", "A", 10},
        {"Run time", "故障时刻运行时间", "h", 1},
        {"Hidden five", "故障时刻隐藏五", "-", 1},
        {"Hidden six", "故障时刻隐藏六", "-", 1},
        {"Temperature", "故障时刻温度", "C", -10},
    };
    auto& group = data->groups[1].parameters;
    // Each parameter takes the group's size at that moment as its position, so the eight entries
    // get consecutive positions and their addresses rise with them.
    for (const tagFaultParameter& f : faultParameters)
        group.push_back(Parameter(static_cast<int>(group.size()),
                                  language == "CN" ? f.chinese : f.english, f.unit, f.scale));
    auto alarms = std::make_shared<tagAlarmTable>();
    // Entry i has code 1000 + i and the names "S<i>" and "E<i>", so code 1003 names E3.
    for (int i = 0; i < 140; ++i)
        alarms->entries.push_back({1000 + i, "S" + std::to_string(i), "E" + std::to_string(i)});
    data->alarms = alarms;
    auto status = std::make_shared<tagStatusTable>();
    status->entries = {Status("Frequency", 100, 1), Status("Speed", 1, 0), Status("Torque", -10, 1),
                       Status("Voltage", 1, 1)};
    data->status = status;

    // The first fault-record parameter depends on the model: 100 for VX7100, 0x100 + link * 0x100
    // for eVARG (link 1 gives 0x200), and 256 for any other model.
    record.name = modelName;
    // Column 10: the first fault-record parameter; column 11: their count.
    record.values[9] = modelName == "VX7100"  ? 100
                       : modelName == "eVARG" ? 0x100 + (link * 0x100)
                                              : 256;
    record.values[10] = 8;

    model.model = modelName;
    // The model holds plain pointers into this fixture. A copied fixture's model still points at
    // the original's data and record, so the fixture must stay where it was built and outlive
    // every use of model.
    model.data = data.get();
    model.record = &record;
    model.linkType = link;
    model.modelDependentText = "Machine type";
    model.noFaultText = "No fault";
    model.languageCode = language;
}

// nValueNum is the number of integers given, and they fill nValue from index 0. nValue must have
// room for all of them.
tagValueInfo Values(std::initializer_list<int32_t> values) {
    tagValueInfo tip;
    tip.nValueNum = static_cast<int32_t>(values.size());
    std::copy(values.begin(), values.end(), tip.nValue.begin());
    return tip;
}
