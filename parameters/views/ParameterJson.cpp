/*
 * Writes a drive's parameter records as an indented JSON document and reads such a document back
 * into records. Write looks each record up in the model's tables by group and position, and stores
 * the number, the register and the texts the machine gives. Read finds each entry's position again
 * by group and number through PositionOf, so positions come from the model's current tables rather
 * than from the file. It returns the records sorted.
 */
#include "ParameterJson.h"

#include "Machine.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "ParameterCsv.h"
#include "ValueText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The value written as the header's "format"; Read does not check it.
constexpr int kFormat = 1;

// The position of a code in its group's table, or -1.
int PositionOf(const CModelData& model, int group, int number) {
    const auto it = model.groups.find(group);
    if (it == model.groups.end())
        return -1;
    const auto& parameters = it->second.parameters;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].nNumber == number)
            return static_cast<int>(i);
    return -1;
}

} // namespace

bool CParameterJson::Write(const CMachine& machine, const std::vector<tagParameterRecord>& records,
                           const std::string& path) {
    // Without the machine's model no file is created at all.
    const auto model = CModelRegistry::Instance().Find(machine.ModelName(), "");
    if (!model)
        return false;
    QJsonArray parameters;
    for (const tagParameterRecord& r : records) {
        const tagParameter* p = model->Parameter(r.nGroup, r.nPosition);
        // Records whose group and position have no entry in the model are left out of the file.
        if (p == nullptr)
            continue;
        QJsonObject entry;
        entry["code"] = QString::fromStdString(
            CValueText::CodeLabel(r.nGroup, p->nNumber, machine.HexNumbering()));
        entry["group"] = r.nGroup;
        entry["number"] = p->nNumber;
        entry["register"] = static_cast<int>(machine.CodeRegister(r.nGroup, p->nNumber));
        entry["value"] = r.wValue;
        entry["text"] = QString::fromStdString(
            CParameterCsv::ValueText(machine, r.nGroup, r.nPosition, r.wValue));
        entry["unit"] = QString::fromStdString(p->shortText);
        entry["name"] = QString::fromStdString(p->name);
        entry["chosen"] = r.bChosen;
        parameters.append(entry);
    }
    QJsonObject root;
    root["format"] = kFormat;
    root["model"] = QString::fromStdString(machine.ModelName());
    const tagMachineListRecord* record =
        CModelRegistry::Instance().MachineListRecord(machine.ModelName());
    // The version text is empty when the model has no machine list record.
    root["version"] = QString::fromStdString(record ? record->text : std::string());
    root["parameters"] = parameters;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // True only when every byte was written and the flush succeeded; a failed open has already
    // returned false before anything was written.
    return file.write(text) == text.size() && file.flush();
}

CParameterFile::enReadResult CParameterJson::Read(const std::string& path, std::string& modelName,
                                                  std::vector<tagParameterRecord>& records) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return CParameterFile::READ_OPEN_FAILED;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    // Each of these counts as not a parameter set: a parse error, a root that is not an object
    // (its object() is then empty), a model name that is not a string, or a parameters field that
    // is not an array.
    if (error.error != QJsonParseError::NoError || !root["model"].isString() ||
        !root["parameters"].isArray())
        return CParameterFile::READ_NOT_PARAMETERS;
    modelName = root["model"].toString().toStdString();
    records.clear();
    // Codes are placed by the tables of the file's model; another model's file is told
    // apart by its name before its codes matter.
    const auto model = CModelRegistry::Instance().Find(modelName, "");
    // An unknown model still reads as READ_OK, with modelName set and no records, so the caller's
    // model check refuses it.
    if (!model)
        return CParameterFile::READ_OK;
    for (const QJsonValue& item : root["parameters"].toArray()) {
        const QJsonObject entry = item.toObject();
        // Missing or non-numeric fields fall back to -1 and fail the check below, and a value of
        // 70000 fails as above 0xFFFF. Records read before a failing entry stay in records.
        const int group = entry["group"].toInt(-1);
        const int position = PositionOf(*model, group, entry["number"].toInt(-1));
        const int value = entry["value"].toInt(-1);
        if (position < 0 || value < 0 || value > 0xFFFF)
            return CParameterFile::READ_NOT_PARAMETERS;
        // An entry without "chosen" counts as chosen.
        records.push_back(
            {group, position, entry["chosen"].toBool(true), static_cast<uint16_t>(value)});
    }
    // Orders by group, then by table position: (2,5) comes before (3,0), and (3,0) before (3,1).
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return std::pair(a.nGroup, a.nPosition) < std::pair(b.nGroup, b.nPosition);
    });
    return CParameterFile::READ_OK;
}
