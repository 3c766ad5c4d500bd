#pragma once

#include <cstddef>

#include "core/types.h"

namespace quorbel::script {

class cScriptParser;
class cSyntaxNode;

// Looks at each top-level item once the parser has built it and reports
// structural faults through the parser's message list.
class cSyntaxChecker
{
public:
    explicit cSyntaxChecker(cScriptParser& parser);

    void CheckNode(const cSyntaxNode* node);

private:
    void CheckNamespace(const cSyntaxNode& node);
    void CheckClass(const cSyntaxNode& node);
    void CheckDeclaration(const cSyntaxNode& node, bool inClass);
    void CheckDeclarator(const cSyntaxNode& node, size_t first, bool isConst, bool inClass);
    void CheckArguments(const cSyntaxNode& node, bool definition);
    void CheckName(const cSyntaxNode& name);
    void CheckStatementBlock(const cSyntaxNode& node);
    void CheckStatement(const cSyntaxNode* node);
    void CheckIf(const cSyntaxNode& node);
    void CheckLoop(const cSyntaxNode& node, const char* keyword);
    void CheckFor(const cSyntaxNode& node);
    void CheckExpression(const cSyntaxNode* node);

    cScriptParser& m_parser;
};

} // namespace quorbel::script
