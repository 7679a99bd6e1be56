#pragma once

#include "DatabaseTypes.h"
#include "KSLanHandle.h"

#include <memory>
#include <string>

class CModelData;

// The device tables of the program folder, read through the program's database model
// with the English texts (the simulator recognises monitored values by their names).
class CModelCatalogue {
public:
    // False with a message when the language files or the machine list cannot be read.
    bool Open(const std::string& programFolder, std::string& error);
    // Loads a model's tables; null with a message when the model is unknown or broken.
    std::shared_ptr<const CModelData> Load(const std::string& model, tagMachineListRecord& record,
                                           std::string& error);
    // The text the tables use for a model-dependent default.
    std::string ModelDependentText() const;

private:
    CKSLanHandle m_lan;
};
