#pragma once

#include "sheet/model/SheetRules.h"

#include <string>
#include <vector>

namespace sheet::io::xlsx {

// A sheet's <dataValidations>.
void appendDataValidations(std::string& out, const std::vector<DataValidation>& validations);

} // namespace sheet::io::xlsx
