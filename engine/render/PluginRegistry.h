#pragma once
// A registry of plug-ins (image effects, layer styles) by name: a create and
// a clone function per name, filled by start-up registration and only read
// afterwards.

#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

template <class Plugin, class Layer>
class PluginRegistry {
public:
    typedef Plugin* (*CreateFunction)(Layer* layer);
    typedef Plugin* (*CloneFunction)(Plugin* plugin, Layer* layer);

    // Function-local statics: made on first use, which may come from another
    // translation unit's static registration; C++11 makes that first use safe.
    static std::map<std::string, CreateFunction>& constructors() {
        static std::map<std::string, CreateFunction> map;
        return map;
    }
    static std::map<std::string, CloneFunction>& copyConstructors() {
        static std::map<std::string, CloneFunction> map;
        return map;
    }

protected:
    // A later registration of a name replaces both functions.
    static void add(const std::string& name, CreateFunction create, CloneFunction clone) {
        constructors()[name] = create;
        copyConstructors()[name] = clone;
    }
    // Null when the name has no create function; the caller owns the result.
    static Plugin* create(const std::string& name, Layer* layer) {
        auto it = constructors().find(name);
        return it == constructors().end() || !it->second ? nullptr : it->second(layer);
    }
    // Null when the plug-in's matchName() has no clone function.
    static Plugin* clone(Plugin* plugin, Layer* layer) {
        if (!plugin) return nullptr;
        auto it = copyConstructors().find(plugin->matchName());
        return it == copyConstructors().end() || !it->second ? nullptr : it->second(plugin, layer);
    }
};

} // namespace Core
} // namespace ZKVideoEngine
