#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/compile_messages.h"
#include "script/script_parser.h"
#include "script/syntax_node.h"

namespace parsertest {

using quorbel::script::cCompileMessages;
using quorbel::script::cScriptParser;
using quorbel::script::cSyntaxNode;

// One parse of a text: the tree and the message texts.
struct sParsed
{
    std::unique_ptr<cSyntaxNode> root;
    std::vector<std::string> messages;
    bool error = false;
};

inline sParsed Parse(const std::string& text)
{
    cScriptParser parser;
    cCompileMessages messages;
    sParsed parsed;
    parsed.root = parser.ParseText(text, messages);
    for (const auto& message : messages.GetMessages())
        parsed.messages.push_back(message.text);
    parsed.error = parser.HasError();
    return parsed;
}

// An expression tree in prefix form: (op left right), f(args), leaves as text.
inline std::string Show(const cSyntaxNode* node)
{
    using namespace quorbel::script;
    if (!node)
        return "null";
    switch (node->GetType()) {
    case SNT_OPERATOR:
        return "(" + node->GetText() + " " + Show(node->GetChild(0)) + " " + Show(node->GetChild(1)) + ")";
    case SNT_PRE_OPERATOR:
        return "(" + node->GetText() + Show(node->GetChild(0)) + ")";
    case SNT_FUNCTION_CALL: {
        std::string out = node->GetText() + "(";
        for (size_t i = 0; i < node->GetChildCount(); ++i)
            out += (i ? ", " : "") + Show(node->GetChild(i));
        return out + ")";
    }
    case SNT_TYPEOF: return "typeof(" + node->GetText() + ")";
    case SNT_STRING: return "\"" + node->GetText() + "\"";
    case SNT_LITERAL: return "lit:" + node->GetText();
    case SNT_TOKEN: return "<" + node->GetText() + ">";
    default: return node->GetText();
    }
}

// The first statement of the body of the first function of the text.
inline const cSyntaxNode* FirstStatement(const sParsed& parsed)
{
    const cSyntaxNode* function = parsed.root->GetChild(0);
    const cSyntaxNode* body = function ? function->GetChild(5) : nullptr;
    return body ? body->GetChild(0) : nullptr;
}

} // namespace parsertest
