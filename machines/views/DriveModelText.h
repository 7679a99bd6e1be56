#pragma once

class CKSLanHandle;

#include <string>
#include <vector>

// The models a new drive can be given, in the order the new-drive dialog lists them:
// the drive models first, then the rectifier models that have a text of their own.
const std::vector<std::string>& OfferedDriveModels();

// The language key that names a rectifier model ("IDS_RECTIFIER_VX620" for
// VX620RECTIFIER); empty for a model shown by its own name.
std::string RectifierTextKey(const std::string& model);

// How a model is shown: the rectifier text of the language store, or the model's name.
// Without a store the key itself is shown.
std::string DriveModelText(const std::string& model, const CKSLanHandle* lan);
