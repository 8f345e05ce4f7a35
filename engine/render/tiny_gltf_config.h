#pragma once
// tinygltf as every file here must see it (the options change the loader's class layout).
// No file system and no image decoder: a model's buffers and images must be inside its .glb,
// never a path it names, and images are decoded by our own texture code.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
