#pragma once

#include <string>
#include <vector>

namespace testzip {

struct sMember
{
    std::string name;
    std::string content;
    bool deflate;
};

// Writes a ZIP archive holding the members.
void WriteZip(const std::string& path, const std::vector<sMember>& members);

// A stored and a deflated member in mixed-case names.
const std::string kStoredName = "Data/Scene/Mixed.TXT";
const std::string kDeflatedName = "data/MODELS/Tree.Mesh";
std::string StoredContent();
std::string DeflatedContent();
std::vector<sMember> MixedMembers();

} // namespace testzip
