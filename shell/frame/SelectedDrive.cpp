/*
 * Stores the drive and emits only on an actual change.
 */
#include "SelectedDrive.h"

void CSelectedDrive::Select(CMachine* machine) {
    if (machine == m_machine)
        return;
    m_machine = machine;
    emit changed(machine);
}
