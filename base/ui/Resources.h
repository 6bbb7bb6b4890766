#pragma once
// The program's resources, keyed by number as the design numbers them:
// RCDATA blocks (the SVG icons, data tables) and bitmap pictures. The
// program registers them once at start-up; lookups hand out views.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rg_ui {

enum class ResourceKind { RcData, Bitmap };

// Registers bytes that live for the whole run (no copy). A later registration
// of the same kind and number replaces the earlier one.
void RegisterStaticResource(ResourceKind kind, int id, const void* data, std::size_t size);
// Registers a copy of the bytes.
void RegisterResource(ResourceKind kind, int id, std::vector<std::uint8_t> bytes);
void UnregisterResource(ResourceKind kind, int id);
// The bytes of a resource; empty when it is not registered.
std::span<const std::uint8_t> FindResource(ResourceKind kind, int id);

} // namespace rg_ui
