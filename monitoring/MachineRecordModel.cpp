/*
 * Collects what the record views need about a machine object into a tagRecordModel. The model
 * tables come from the registry, together with the machine-list row, link kind and numbering.
 * Language texts come from the language handle when there is one.
 */
#include "MachineRecordModel.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "ModelRegistry.h"

tagRecordModel CMachineRecordModel::Of(const CMachine& machine, const CKSLanHandle* lan) {
    tagRecordModel model;
    model.model = machine.ModelName();
    // keep owns the registry's tables, so data stays valid for as long as the model is kept.
    model.keep = CModelRegistry::Instance().Find(machine.ModelName(), "");
    model.data = model.keep.get();
    model.record = CModelRegistry::Instance().MachineListRecord(machine.ModelName());
    model.linkType = machine.LinkKind();
    model.hexNumbering = machine.HexNumbering();
    // Without a language handle the texts and language code stay empty, so Shorten leaves titles
    // as they are.
    if (lan) {
        model.modelDependentText = lan->LoadIniString("IDS_TYPE_MACHINE");
        model.noFaultText = lan->LoadIniString("IDS_CMachine_str22");
        if (const tagLanguage* language = lan->CurrentLanguage())
            model.languageCode = language->index;
    }
    return model;
}
