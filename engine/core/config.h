#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/math.h"
#include "core/parser.h"
#include "core/types.h"

namespace quorbel {

// Typed look-ups in a configuration file by dotted path ("video.mode.width");
// every getter falls back to the caller's default.
class IConfig
{
public:
    virtual ~IConfig() = default;
    virtual void Release() = 0;
    virtual const char* GetName() = 0;
    virtual s32 GetInt(const char* key, s32 defaultValue) = 0;
    virtual f32 GetFloat(const char* key, f32 defaultValue) = 0;
    virtual std::string GetString(const char* key, const std::string& defaultValue) = 0;
    virtual sVector2 GetVector2(const char* key, const sVector2& defaultValue) = 0;
    virtual sVector3 GetVector3(const char* key, const sVector3& defaultValue) = 0;
    virtual sVector4 GetVector4(const char* key, const sVector4& defaultValue) = 0;
};

enum eConfigEntryType : u32
{
    CONFIG_ENTRY_INT = 1,
    CONFIG_ENTRY_FLOAT = 2,
    CONFIG_ENTRY_VECTOR = 3,
    CONFIG_ENTRY_STRING = 4,
};

struct sConfigEntry
{
    std::string name;
    u32 type = 0;
    s32 intValue = 0;
    f32 floatValue = 0.0f;
    std::string stringValue;
    f32 vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct sConfigNode
{
    sConfigNode() = default;
    // Releases the subtree without recursion: a file may nest nodes deeper
    // than the stack allows.
    ~sConfigNode();
    sConfigNode(const sConfigNode&) = delete;
    sConfigNode& operator=(const sConfigNode&) = delete;

    std::string name;
    // In the order of the file; filled through AddChild and AddEntry.
    std::vector<std::unique_ptr<sConfigNode>> children;
    std::vector<std::unique_ptr<sConfigEntry>> entries;

    sConfigNode* FindChild(const std::string& childName) const;
    sConfigEntry* FindEntry(const std::string& entryName) const;
    void AddChild(std::unique_ptr<sConfigNode> child);
    void AddEntry(std::unique_ptr<sConfigEntry> entry);
    void Clear();

private:
    // The first child and entry of each name.
    std::unordered_map<std::string, sConfigNode*> m_childByName;
    std::unordered_map<std::string, sConfigEntry*> m_entryByName;
};

// A configuration file of nested named nodes holding typed entries:
//   video { mode { width 800 gamma 1.2 title "x" offset (1, -2) } }
class cConfig : public cParser, public IConfig
{
public:
    cConfig();
    cConfig(const cConfig&) = delete;
    cConfig& operator=(const cConfig&) = delete;

    // Reads the file from disk (archives are not searched); errors are
    // thrown as cException.
    void Load(const char* fileName);

    void Release() override { delete this; }
    const char* GetName() override { return m_name.c_str(); }
    s32 GetInt(const char* key, s32 defaultValue) override;
    f32 GetFloat(const char* key, f32 defaultValue) override;
    std::string GetString(const char* key, const std::string& defaultValue) override;
    sVector2 GetVector2(const char* key, const sVector2& defaultValue) override;
    sVector3 GetVector3(const char* key, const sVector3& defaultValue) override;
    sVector4 GetVector4(const char* key, const sVector4& defaultValue) override;

private:
    void ReadItems();
    void ReadNode(const std::string& name);
    void ReadEntry(const std::string& name);
    void ReadEntryValue(sConfigEntry& entry);
    const sConfigEntry* FindEntry(const char* key, u32 type) const;

    std::string m_name;
    sConfigNode m_root;
    std::vector<sConfigNode*> m_open;
};

} // namespace quorbel
