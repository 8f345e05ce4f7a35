// The glTF reader's code, compiled once here (with our sanitizers, so the fuzzer reaches it).
#include <fstream>   // its writer wants it even without a file system

#define TINYGLTF_IMPLEMENTATION
#include "engine/render/tiny_gltf_config.h"
