// How loading finds the ModelList entries of one decoded model document: a quick scan of the bytes,
// and nlohmann's SAX parser for every document the quick scan is not sure of.
#pragma once
#include "app/tool/device/model_documents.h"

#include <optional>
#include <string>
#include <vector>

namespace molv::model_scan {

struct Found {
    std::vector<ModelDocuments::Entry> entries;
    bool rootIsObject = false;
    bool badEntry = false; // the ModelList has a member that is not an object
};

// Nothing when the text is anything other than JSON it is sure the parser accepts; otherwise what
// the parser would find.
std::optional<Found> quickScan(const char* begin, const char* end, std::size_t document);
// The parser's pass: nothing, with the parser's message in `error`, when the text is not JSON.
std::optional<Found> parserScan(const char* begin, const char* end, std::size_t document, std::string& error);

} // namespace molv::model_scan
