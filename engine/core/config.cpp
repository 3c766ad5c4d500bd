/*
 * Builds a tree of named nodes holding typed entries from a tokenized file, and answers
 * dotted-path look-ups on that tree. Load clears the root and parses with m_open as the stack of
 * open nodes, with the root at the bottom. Every getter walks the path through FindChild and
 * returns the entry only when its type matches; otherwise it returns the caller's default. Node
 * destruction and parsing both loop instead of recursing, so deep nesting does not grow the call
 * stack.
 */
#include "core/config.h"

#include <new>

#include "core/exception.h"

namespace quorbel {

sConfigNode::~sConfigNode()
{
    // Children are moved onto one list and released from its end, each
    // handing its own children over before it goes.
    std::vector<std::unique_ptr<sConfigNode>> pending = std::move(children);
    while (!pending.empty())
    {
        std::unique_ptr<sConfigNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        // The node's children were moved onto the list, so destroying the node at the end of this
        // iteration frees no subtree recursively.
        node->children.clear();
    }
}

sConfigNode* sConfigNode::FindChild(const std::string& childName) const
{
    const auto found = m_childByName.find(childName);
    return found == m_childByName.end() ? nullptr : found->second;
}

sConfigEntry* sConfigNode::FindEntry(const std::string& entryName) const
{
    const auto found = m_entryByName.find(entryName);
    return found == m_entryByName.end() ? nullptr : found->second;
}

void sConfigNode::AddChild(std::unique_ptr<sConfigNode> child)
{
    // emplace keeps the first pointer for a name; a later child of the same name would be stored
    // in children but never found by name.
    m_childByName.emplace(child->name, child.get());
    children.push_back(std::move(child));
}

void sConfigNode::AddEntry(std::unique_ptr<sConfigEntry> entry)
{
    m_entryByName.emplace(entry->name, entry.get());
    entries.push_back(std::move(entry));
}

void sConfigNode::Clear()
{
    // The maps hold raw pointers into the vectors, so both sides are emptied together.
    m_childByName.clear();
    m_entryByName.clear();
    children.clear();
    entries.clear();
}

cConfig::cConfig()
{
    m_root.name = "root";
    // Registers the punctuation the grammar uses: braces for nodes, parentheses and commas for
    // vectors, and minus for negative numbers.
    AddDelimiter("{ } ( ) , -");
}

void cConfig::Load(const char* fileName)
{
    if (!fileName)
        ThrowException("bad file name");
    m_name = fileName;
    m_root.Clear();
    // The root is the only open node at the start; ReadNode pushes nodes and a closing brace pops
    // them.
    m_open.assign(1, &m_root);

    LoadFile(fileName);
    ReadItems();
    // Emptied so that no pointers into the tree stay on the stack after a load.
    m_open.clear();
}

// Nodes are kept on m_open rather than the call stack, so deep nesting
// cannot exhaust it.
void cConfig::ReadItems()
{
    while (!IsEnd()) {
        // A '}' closes the innermost node; at the root level, where the size is 1, it is not
        // treated as a close.
        if (TokenIs("}") && m_open.size() > 1) {
            m_open.pop_back();
            NextToken();
            continue;
        }
        if (GetCurrentToken().kind != TOKEN_WORD)
            Error("identifier expected, found '%s'", GetCurrentToken().text.c_str());
        const std::string name = GetCurrentToken().text;
        NextToken();
        if (TokenIs("{"))
            ReadNode(name);
        else
            ReadEntry(name);
    }
    // Input ended with nodes still open, so a closing '}' is demanded.
    if (m_open.size() > 1)
        Expect("}");
}

// Called with '{' as the current token. The new node becomes the innermost open node, and
// NextToken steps past the brace.
void cConfig::ReadNode(const std::string& name)
{
    sConfigNode* parent = m_open.back();
    if (parent->FindChild(name))
        Error("config node '%s::%s' has already been defined", parent->name.c_str(), name.c_str());
    std::unique_ptr<sConfigNode> node(new (std::nothrow) sConfigNode);
    if (!node)
        Error("failed to alloate memory for node '%s::%s'", parent->name.c_str(), name.c_str());
    node->name = name;
    m_open.push_back(node.get());
    parent->AddChild(std::move(node));
    NextToken();
}

void cConfig::ReadEntry(const std::string& name)
{
    sConfigNode* node = m_open.back();
    // An entry met while only the root is open is refused.
    if (m_open.size() == 1)
        Error("entries are not allowed outside config nodes");
    if (node->FindEntry(name))
        Error("config entry '%s::%s' has already been defined", node->name.c_str(), name.c_str());
    std::unique_ptr<sConfigEntry> entry(new (std::nothrow) sConfigEntry);
    if (!entry)
        Error("failed to allocate memory for config entry '%s::%s'", node->name.c_str(), name.c_str());
    entry->name = name;
    // The value is read first; the entry is linked into the node only after ReadEntryValue
    // returns.
    ReadEntryValue(*entry);
    node->AddEntry(std::move(entry));
}

// The first token picks the kind: '(' reads a vector into the four floats, a string token reads a
// string, and anything else must be an optional '-' followed by a number. The number is a float
// when its text contains '.'. For example, "-2" becomes CONFIG_ENTRY_INT -2 and "1.2" becomes
// CONFIG_ENTRY_FLOAT 1.2.
void cConfig::ReadEntryValue(sConfigEntry& entry)
{
    if (TokenIs("(")) {
        entry.type = CONFIG_ENTRY_VECTOR;
        ReadVector(entry.vector, 4);
        return;
    }
    if (!IsEnd() && GetCurrentToken().kind == TOKEN_STRING) {
        entry.type = CONFIG_ENTRY_STRING;
        ReadString(entry.stringValue);
        return;
    }

    const bool negative = Accept("-");
    if (IsEnd() || GetCurrentToken().kind != TOKEN_NUMBER)
        Error("unexpected '%s'", GetCurrentToken().text.c_str());
    const bool isFloat = GetCurrentToken().text.find('.') != std::string::npos;
    // The number readers take the sign themselves, so that the smallest int reads.
    if (negative)
        Unget();
    if (isFloat) {
        entry.type = CONFIG_ENTRY_FLOAT;
        ReadFloat(entry.floatValue);
    } else {
        entry.type = CONFIG_ENTRY_INT;
        ReadInt(entry.intValue);
    }
}

// Splits the key on dots and drops empty pieces, so ".video..width" gives the pieces "video" and
// "width". Every piece but the last names a node below the root, and the last names an entry. An
// empty key, or one made only of dots, gives no pieces and null.
const sConfigEntry* cConfig::FindEntry(const char* key, u32 type) const
{
    if (!key)
        return nullptr;
    const std::string path = key;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            dot = path.size();
        if (dot > start)
            pieces.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    if (pieces.empty())
        return nullptr;

    const sConfigNode* node = &m_root;
    // The walk stops as soon as a child is missing; node is then null and the look-up fails.
    for (std::size_t i = 0; i + 1 < pieces.size() && node; ++i)
        node = node->FindChild(pieces[i]);
    if (!node)
        return nullptr;
    const sConfigEntry* entry = node->FindEntry(pieces.back());
    // An entry of another type counts as absent: GetInt on an entry written as 1.5 gives the
    // default.
    return entry && entry->type == type ? entry : nullptr;
}

s32 cConfig::GetInt(const char* key, s32 defaultValue)
{
    const sConfigEntry* entry = FindEntry(key, CONFIG_ENTRY_INT);
    return entry ? entry->intValue : defaultValue;
}

f32 cConfig::GetFloat(const char* key, f32 defaultValue)
{
    const sConfigEntry* entry = FindEntry(key, CONFIG_ENTRY_FLOAT);
    return entry ? entry->floatValue : defaultValue;
}

std::string cConfig::GetString(const char* key, const std::string& defaultValue)
{
    const sConfigEntry* entry = FindEntry(key, CONFIG_ENTRY_STRING);
    return entry ? entry->stringValue : defaultValue;
}

sVector2 cConfig::GetVector2(const char* key, const sVector2& defaultValue)
{
    const sConfigEntry* entry = FindEntry(key, CONFIG_ENTRY_VECTOR);
    // The vector getters take the first two, three or four of the stored floats.
    return entry ? sVector2(entry->vector[0], entry->vector[1]) : defaultValue;
}

sVector3 cConfig::GetVector3(const char* key, const sVector3& defaultValue)
{
    const sConfigEntry* entry = FindEntry(key, CONFIG_ENTRY_VECTOR);
    return entry ? sVector3(entry->vector[0], entry->vector[1], entry->vector[2]) : defaultValue;
}

sVector4 cConfig::GetVector4(const char* key, const sVector4& defaultValue)
{
    const sConfigEntry* entry = FindEntry(key, CONFIG_ENTRY_VECTOR);
    return entry ? sVector4(entry->vector[0], entry->vector[1], entry->vector[2], entry->vector[3]) : defaultValue;
}

} // namespace quorbel
