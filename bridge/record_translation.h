// The 16-bit records and their 32-bit forms. Widening sign-extends signed 16-bit fields and
// zero-extends unsigned ones into a zeroed copy, so no 32-bit field is left undefined; narrowing
// keeps the low 16 bits and leaves what the 32-bit form does not carry as the caller had it.
#pragma once

#include "common/cs_video_format.h"
#include "common/cs_video_format16.h"
#include "common/cs_video_source.h"
#include "common/cs_video_source16.h"
#include "common/rect16.h"
#include "common/size_table_entry.h"
#include "platform/ui/ui_types.h"

namespace lumo::bridge {

RECT Widen(const Rect16& rect);
void Narrow(const RECT& rect, Rect16& rect16);

SizeTableEntry Widen(const SizeTableEntry16& entry);
void Narrow(const SizeTableEntry& entry, SizeTableEntry16& entry16);

CSVideoFormat Widen(const CSVideoFormat16& format);
void Narrow(const CSVideoFormat& format, CSVideoFormat16& format16);

CSVideoSource Widen(const CSVideoSource16& source);
void Narrow(const CSVideoSource& source, CSVideoSource16& source16);

}  // namespace lumo::bridge
