// SPDX-License-Identifier: MIT
// Loads the plugin at PLUGIN_PATH with dlopen and runs it.
#include <dlfcn.h>

#include <cstdio>

int main() {
  void* plugin = ::dlopen(PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
    return 2;
  }
  auto* run = reinterpret_cast<int (*)()>(::dlsym(plugin, "RunPlugin"));
  if (run == nullptr) return 3;
  return run();
}
