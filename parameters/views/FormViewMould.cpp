/*
 * Grid view of one parameter group, whose caption names the group in the drive's numbering and
 * adds the model's group name.
 */
#include "FormViewMould.h"

#include "Machine.h"
#include "ModelData.h"

CFormViewMould::CFormViewMould(const CKSLanHandle* lan, int group, QWidget* parent)
    : CParaGridView(lan, "CFormViewMould", parent), m_group(group) {}

QString CFormViewMould::Caption() const {
    const bool hex = Machine() && Machine()->HexNumbering();
    // Decimal drives use one key with two decimal digits; hex drives use two hex digits below
    // group 10 and plain hex from 10, so group 12 shows as C and group 5 as 05.
    const char* key = !hex           ? "IDS_CFormViewMould_str15"
                      : m_group < 10 ? "IDS_CFormViewMould_str13"
                                     : "IDS_CFormViewMould_str14";
    const char* field = !hex ? "%02d" : m_group < 10 ? "%02X" : "%X";
    QString caption = Text(key);
    // The language text names the group with one printf field; only that one is filled.
    if (const qsizetype at = caption.indexOf(field); at >= 0)
        caption.replace(at, qsizetype(std::strlen(field)), QString::asprintf(field, m_group));
    // The model's group name is appended only when the machine, its model and the group are all
    // found.
    const CModelData* model = Machine() ? Machine()->ModelData().get() : nullptr;
    if (model)
        if (const auto it = model->groups.find(m_group); it != model->groups.end())
            caption += " " + QString::fromStdString(it->second.name);
    return caption;
}

void CFormViewMould::Fill() {
    // Expects an active machine with model data and adds one row for each position from 0 to the
    // group's count minus one.
    const int count = Machine()->ModelData()->ParameterCount(m_group);
    for (int position = 0; position < count; ++position)
        AddRow(nullptr, m_group, position);
    setWindowTitle(Caption());
}
