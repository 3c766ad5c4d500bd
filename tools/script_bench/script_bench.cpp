// Five workloads run on the script machine and on Lua 5.4 in one process:
// a host call of a short function, an integer loop, a float loop, a loop
// that calls a script function, and recursive Fibonacci. Repetitions of all
// benchmarks are interleaved; the table at the end gives the medians in
// nanoseconds per unit of work and the ratio of ours to Lua's.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/exception.h"
#include "script/func_def.h"
#include "script/script.h"
#include "script/script_env.h"

namespace {

using namespace quorbel;
using namespace quorbel::script;

constexpr int kLoopCount = 10000;
constexpr int kFibArgument = 25;

// Calls of fib for an argument: fib_calls(n) = 1 + fib_calls(n-1) + fib_calls(n-2).
constexpr long FibCalls(int n)
{
    long a = 1, b = 1;
    for (int i = 2; i <= n; ++i) {
        const long c = 1 + a + b;
        a = b;
        b = c;
    }
    return b;
}

// The workloads in the two languages, and how each is called: its
// function, how many arguments it takes (a host call varies the first),
// the argument otherwise and the units of work one call does. The script
// language generates no code for 'if', so fib's base case is a loop whose
// body returns.
struct sWorkload
{
    const char* name;
    const char* unit;
    const char* script;
    const char* lua;
    const char* function;
    int count;
    s32 argument;
    double units;
};

const sWorkload kWorkloads[] = {
    {"host_call", "call",
     "int work(int a, int b) {\n"
     "  int c = a + b; int d = a - b;\n"
     "  c = c * 3; d = d * 5; c = c + d; d = c - a;\n"
     "  c = c * 2; d = d + b; c = c - d; d = d * 7;\n"
     "  c = c + d; return c - a;\n"
     "}\n",
     "function work(a, b)\n"
     "  local c = a + b local d = a - b\n"
     "  c = c * 3 d = d * 5 c = c + d d = c - a\n"
     "  c = c * 2 d = d + b c = c - d d = d * 7\n"
     "  c = c + d return c - a\n"
     "end\n",
     "work", 2, 0, 1},
    {"int_loop", "iteration",
     "int sum(int n) { int s = 0; for (int i = 0; i < n; i += 1) { s += i; } return s; }\n",
     "function sum(n) local s = 0 for i = 0, n - 1 do s = s + i end return s end\n",
     "sum", 1, kLoopCount, kLoopCount},
    {"float_loop", "iteration",
     "float decay(int n) { float x = 0.0; for (int i = 0; i < n; i += 1) { x = x * 0.999 + 0.5; } return x; }\n",
     "function decay(n) local x = 0.0 for i = 0, n - 1 do x = x * 0.999 + 0.5 end return x end\n",
     "decay", 1, kLoopCount, kLoopCount},
    {"call_loop", "iteration",
     "int inc(int v) { return v + 1; }\n"
     "int calls(int n) { int s = 0; for (int i = 0; i < n; i += 1) { s += inc(i); } return s; }\n",
     "function inc(v) return v + 1 end\n"
     "function calls(n) local s = 0 for i = 0, n - 1 do s = s + inc(i) end return s end\n",
     "calls", 1, kLoopCount, kLoopCount},
    {"fib", "call",
     "int fib(int n) { for (; n < 2; ) { return n; } return fib(n - 1) + fib(n - 2); }\n",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n",
     "fib", 1, kFibArgument, static_cast<double>(FibCalls(kFibArgument))},
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "script_bench: %s\n", what);
        std::exit(1);
    }
}

// ---------------------------------------------------------------- ours

class cOurs
{
public:
    cOurs()
    {
        m_env = CreateScriptEnvironment();
        Check(m_env != nullptr, "no script environment");
        m_script = static_cast<cScript*>(m_env->CreateScript("bench", 4096, 4096, 4096));
        Check(m_script != nullptr, "no script");
        for (const sWorkload& workload : kWorkloads)
            Check(m_script->CompileText(workload.script), workload.name);
    }
    ~cOurs() { m_env->Release(); }

    const cFuncDef* Find(const char* name)
    {
        const cFuncDef* function = m_script->FindVariable(name);
        Check(function != nullptr, name);
        return function;
    }
    // The call; the result's first four bytes as an int.
    s32 CallInt(const cFuncDef* function, s32 a, s32 b = 0)
    {
        m_script->CallFunction(function, a, b);
        s32 value;
        std::memcpy(&value, m_script->GetReturnValue(), 4);
        return value;
    }

private:
    IScriptEnv* m_env = nullptr;
    cScript* m_script = nullptr;
};

cOurs& Ours()
{
    static cOurs ours;
    return ours;
}

// ---------------------------------------------------------------- Lua

class cLua
{
public:
    cLua() : m_state(luaL_newstate())
    {
        Check(m_state != nullptr, "no Lua state");
        luaL_openlibs(m_state);
        for (const sWorkload& workload : kWorkloads)
            Check(luaL_dostring(m_state, workload.lua) == LUA_OK, workload.name);
    }
    ~cLua() { lua_close(m_state); }

    // A registry reference to a global function.
    int Find(const char* name)
    {
        lua_getglobal(m_state, name);
        Check(lua_isfunction(m_state, -1), name);
        return luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
    lua_Number Call(int function, lua_Integer a, lua_Integer b, int count)
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, function);
        lua_pushinteger(m_state, a);
        if (count == 2)
            lua_pushinteger(m_state, b);
        Check(lua_pcall(m_state, count, 1, 0) == LUA_OK, "Lua call failed");
        const lua_Number value = lua_tonumber(m_state, -1);
        lua_pop(m_state, 1);
        return value;
    }

private:
    lua_State* m_state;
};

cLua& Lua()
{
    static cLua lua;
    return lua;
}

// ---------------------------------------------------------------- benchmarks

// Nanoseconds per unit of work, from the units one iteration does.
void CountUnits(benchmark::State& state, double units)
{
    state.counters["per_unit"] =
        benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunOurs(benchmark::State& state, const sWorkload& workload)
{
    cOurs& ours = Ours();
    const cFuncDef* function = ours.Find(workload.function);
    s32 varying = 0;
    for (auto _ : state) {
        const s32 first = workload.count == 2 ? varying : workload.argument;
        benchmark::DoNotOptimize(ours.CallInt(function, first, 3));
        varying = (varying + 1) & 1023;
    }
    CountUnits(state, workload.units);
}

void RunLua(benchmark::State& state, const sWorkload& workload)
{
    cLua& lua = Lua();
    const int function = lua.Find(workload.function);
    s32 varying = 0;
    for (auto _ : state) {
        const s32 first = workload.count == 2 ? varying : workload.argument;
        benchmark::DoNotOptimize(lua.Call(function, first, 3, workload.count));
        varying = (varying + 1) & 1023;
    }
    CountUnits(state, workload.units);
}

// The usual console output, then one table of medians and ratios.
class cRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            auto unit = run.counters.find("per_unit");
            if ((median || single) && unit != run.counters.end())
                m_nanoseconds[run.run_name.function_name] = unit->second.value * 1e9;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %-10s %12s %12s %8s\n", "workload", "unit", "ours ns", "Lua ns", "ratio");
        for (const sWorkload& workload : kWorkloads) {
            auto ours = m_nanoseconds.find(std::string("Ours_") + workload.name);
            auto lua = m_nanoseconds.find(std::string("Lua_") + workload.name);
            if (ours == m_nanoseconds.end() || lua == m_nanoseconds.end())
                continue;
            std::printf("%-12s %-10s %12.2f %12.2f %7.2fx\n", workload.name, workload.unit, ours->second,
                        lua->second, ours->second / lua->second);
        }
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char** argv)
{
    // Defaults: interleaved repetitions, medians only; flags given on the
    // command line come later and win.
    std::vector<char*> arguments(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, interleave, aggregates});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    try {
        // Both sides agree before anything is timed.
        cOurs& ours = Ours();
        cLua& lua = Lua();
        Check(ours.CallInt(ours.Find("fib"), 20) == lua.Call(lua.Find("fib"), 20, 0, 1), "fib differs");
        Check(ours.CallInt(ours.Find("work"), 7, 3) == lua.Call(lua.Find("work"), 7, 3, 2), "work differs");
        Check(ours.CallInt(ours.Find("calls"), 100) == lua.Call(lua.Find("calls"), 100, 0, 1), "calls differs");
        Check(ours.CallInt(ours.Find("sum"), 100) == lua.Call(lua.Find("sum"), 100, 0, 1), "sum differs");
        for (const sWorkload& workload : kWorkloads) {
            benchmark::RegisterBenchmark((std::string("Ours_") + workload.name).c_str(), RunOurs, workload);
            benchmark::RegisterBenchmark((std::string("Lua_") + workload.name).c_str(), RunLua, workload);
        }
        cRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const cException& exception) {
        std::fprintf(stderr, "script_bench: %s\n", exception.GetMessage());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
