#pragma once
// The text form of records: every field by its table name, strings in UTF-8
// (or as CP932 hex when the bytes have no exact UTF-8 form), sections as arrays.
#include <string>

#include "data/json.h"
#include "data/record.h"

namespace m4::data {

// The fields and sections that `version` has.
cJson RecordToJson(const cDataRecord& record, int32_t version);
// Sets the named fields; a name the type does not have, or that `version`
// lacks, or a value that does not fit its field, is an error naming it.
bool RecordFromJson(cDataRecord& record, const cJson& json, int32_t version, std::string& error);

cJson StringToJson(const std::string& cp932);
bool StringFromJson(const cJson& json, std::string& cp932);

std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string& bytes);

}  // namespace m4::data
