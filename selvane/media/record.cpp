// SPDX-License-Identifier: MIT
#include "selvane/media/record.hpp"

#include "selvane/boundary/binding.hpp"

// The members keep their own names; see the header.
#undef SetCurrentDirectory

namespace SelvaneEngine {
namespace {

using selvane::packed::from_bool8;
using selvane::packed::to_bool8;

constexpr std::int32_t text_capacity = 1000;

// The text of an engine-filled buffer up to its first zero, never read past
// its room.
std::u16string text_of(const char16_t (&buffer)[text_capacity]) {
  // The length test stands before the read, so a buffer without a zero gives all 1000 code units
  // and index 1000 is not touched.
  std::size_t length = 0;
  while (length < text_capacity && buffer[length] != 0) ++length;
  return std::u16string(buffer, length);
}

// A directory of two characters or more gets a closing backslash.
void close_with_backslash(selvane::Text& directory) {
  // Presence and size are tested before back(), which needs a non-empty text. "D:" becomes "D:\",
  // while "D" and "D:\" stay as they are.
  if (directory && directory->size() >= 2 && directory->back() != u'\\') directory->push_back(u'\\');
}

}  // namespace

bool CRecord::IsRecording() { return from_bool8(selvane::engine::api().Record_IsRecording()); }

bool CRecord::Start(const selvane::Text& name) {
  return from_bool8(selvane::engine::api().Record_Start(name ? name->c_str() : nullptr));
}

bool CRecord::Stop() { return from_bool8(selvane::engine::api().Record_Stop()); }

std::shared_ptr<CRecord::CRecordStatus> CRecord::GetStatus() {
  char16_t file_name[text_capacity]{};
  std::uint32_t elapsed = 0;
  std::int64_t free_on_disk = 0;
  std::int64_t file_size = 0;
  // Failure returns before the four outputs are looked at, so half-written values do not reach the
  // caller.
  if (!from_bool8(selvane::engine::api().Record_GetStatus(&elapsed, &free_on_disk, &file_size, file_name,
                                                           text_capacity)))
    return nullptr;
  auto status = std::make_shared<CRecordStatus>();
  // 64-bit ticks hold every 32-bit count of seconds.
  status->m_Elapsed = std::chrono::seconds(static_cast<std::int64_t>(elapsed));
  status->m_FreeOnDisk = free_on_disk;
  status->m_FileSize = file_size;
  status->m_FileName = text_of(file_name);
  return status;
}

std::u16string CRecord::GetCurrentDirectoryW() {
  char16_t directory[text_capacity]{};
  // The call's own result is not used; a buffer the engine leaves alone reads as the empty text.
  selvane::engine::api().Record_GetCurrentDirectory(directory, text_capacity);
  return text_of(directory);
}

void CRecord::SetCurrentDirectory(const selvane::Text& dir) {
  selvane::engine::api().Record_SetCurrentDirectory(dir ? dir->c_str() : nullptr);
}

CRecord::CRecordSettings CRecord::GetSettings() {
  TRecordSettings rec{};
  selvane::engine::api().Record_GetSettings(&rec);
  CRecordSettings settings;
  // Both enumerations have a fixed 32-bit base, so a number without an enumerator, say 7, survives
  // the cast as 7.
  settings.m_RecType = static_cast<ERecordFormat>(rec.RecType);
  settings.m_Directory1 = rec.Directory1.read();
  settings.m_Directory2 = rec.Directory2.read();
  settings.m_Directory3 = rec.Directory3.read();
  settings.m_SplitBySize = rec.SplitBySize;
  settings.m_bDoSplitBySize = from_bool8(rec.bDoSplitBySize);
  settings.m_SplitByTime = rec.SplitByTime;
  settings.m_bDoSplitByTime = from_bool8(rec.bDoSplitByTime);
  settings.m_MinFileRec = rec.MinFileRec;
  settings.m_bDoMinFileRec = from_bool8(rec.bDoMinFileRec);
  return settings;
}

void CRecord::SetSettings(CRecordSettings& settings) {
  TRecordSettings rec{};
  rec.RecType = static_cast<TRecordSettings::ERecordFormat>(settings.m_RecType);
  // The backslashes must be in place before the writes below, which copy the texts into the
  // record.
  close_with_backslash(settings.m_Directory1);
  close_with_backslash(settings.m_Directory2);
  close_with_backslash(settings.m_Directory3);
  rec.Directory1.write(settings.m_Directory1);
  rec.Directory2.write(settings.m_Directory2);
  rec.Directory3.write(settings.m_Directory3);
  rec.SplitBySize = settings.m_SplitBySize;
  rec.bDoSplitBySize = to_bool8(settings.m_bDoSplitBySize);
  rec.SplitByTime = settings.m_SplitByTime;
  rec.bDoSplitByTime = to_bool8(settings.m_bDoSplitByTime);
  rec.MinFileRec = settings.m_MinFileRec;
  rec.bDoMinFileRec = to_bool8(settings.m_bDoMinFileRec);
  selvane::engine::api().Record_SetSettings(&rec);
}

}  // namespace SelvaneEngine
