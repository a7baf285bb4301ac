/*
 * Names the two-byte record ids that BiffRecordReader and BiffRecordWriter compare against or
 * write into record headers, the type values found inside a Bof record, and the largest data
 * length one record carries. The values are fixed by the file format, so changing one breaks
 * reading or writing of that record.
 */
#pragma once

#include <cstdint>

// Record identifiers of the BIFF8 records this program reads or writes.
namespace sheet::io::xls::rec {

inline constexpr std::uint16_t Formula = 0x0006;
// Ends each substream that a Bof opened.
inline constexpr std::uint16_t Eof = 0x000A;
inline constexpr std::uint16_t CalcCount = 0x000C;
inline constexpr std::uint16_t CalcMode = 0x000D;
inline constexpr std::uint16_t Precision = 0x000E;
inline constexpr std::uint16_t RefMode = 0x000F;
inline constexpr std::uint16_t Delta = 0x0010;
inline constexpr std::uint16_t Iteration = 0x0011;
inline constexpr std::uint16_t Protect = 0x0012;
inline constexpr std::uint16_t Password = 0x0013;
inline constexpr std::uint16_t ExternSheet = 0x0017;
inline constexpr std::uint16_t Name = 0x0018;
inline constexpr std::uint16_t WindowProtect = 0x0019;
inline constexpr std::uint16_t Note = 0x001C;
inline constexpr std::uint16_t Date1904 = 0x0022;
inline constexpr std::uint16_t ExternName = 0x0023;
inline constexpr std::uint16_t PrintHeaders = 0x002A;
inline constexpr std::uint16_t PrintGridlines = 0x002B;
inline constexpr std::uint16_t FilePass = 0x002F;
inline constexpr std::uint16_t Font = 0x0031;
// Carries the data that did not fit in the record before it. BiffRecordReader::withContinues joins
// these, and BiffRecordWriter::record and writeStringRecord produce them.
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t Window1 = 0x003D;
inline constexpr std::uint16_t Backup = 0x0040;
inline constexpr std::uint16_t CodePage = 0x0042;
inline constexpr std::uint16_t DefColWidth = 0x0055;
inline constexpr std::uint16_t WriteAccess = 0x005C;
inline constexpr std::uint16_t Obj = 0x005D;
inline constexpr std::uint16_t SaveRecalc = 0x005F;
inline constexpr std::uint16_t ColInfo = 0x007D;
inline constexpr std::uint16_t Guts = 0x0080;
inline constexpr std::uint16_t WsBool = 0x0081;
inline constexpr std::uint16_t GridSet = 0x0082;
// One of the records that hold stream offsets of other records, as do Index, DbCell and ExtSst; a
// writer takes such offsets from BiffRecordWriter::position.
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t Country = 0x008C;
inline constexpr std::uint16_t HideObj = 0x008D;
inline constexpr std::uint16_t Palette = 0x0092;
inline constexpr std::uint16_t FnGroupCount = 0x009C;
// Holds several cells of one row in a single record.
inline constexpr std::uint16_t MulRk = 0x00BD;
inline constexpr std::uint16_t MulBlank = 0x00BE;
inline constexpr std::uint16_t Mms = 0x00C1;
inline constexpr std::uint16_t RString = 0x00D6;
inline constexpr std::uint16_t DbCell = 0x00D7;
inline constexpr std::uint16_t BookBool = 0x00DA;
inline constexpr std::uint16_t Xf = 0x00E0;
inline constexpr std::uint16_t InterfaceHdr = 0x00E1;
inline constexpr std::uint16_t InterfaceEnd = 0x00E2;
inline constexpr std::uint16_t MergedCells = 0x00E5;
inline constexpr std::uint16_t MsoDrawingGroup = 0x00EB;
inline constexpr std::uint16_t MsoDrawing = 0x00EC;
// The shared string table; its entries are read with RecordCursor::richString and can run on into
// Continue records.
inline constexpr std::uint16_t Sst = 0x00FC;
// A text cell that refers to an Sst entry by index.
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t ExtSst = 0x00FF;
inline constexpr std::uint16_t TabId = 0x013D;
inline constexpr std::uint16_t UsesElfs = 0x0160;
inline constexpr std::uint16_t Dsf = 0x0161;
inline constexpr std::uint16_t SupBook = 0x01AE;
inline constexpr std::uint16_t Prot4Rev = 0x01AF;
inline constexpr std::uint16_t Txo = 0x01B6;
inline constexpr std::uint16_t RefreshAll = 0x01B7;
inline constexpr std::uint16_t Hlink = 0x01B8;
inline constexpr std::uint16_t Prot4RevPass = 0x01BC;
inline constexpr std::uint16_t Dimensions = 0x0200;
inline constexpr std::uint16_t Blank = 0x0201;
inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Label = 0x0204;
inline constexpr std::uint16_t BoolErr = 0x0205;
inline constexpr std::uint16_t String = 0x0207;
inline constexpr std::uint16_t Row = 0x0208;
inline constexpr std::uint16_t Index = 0x020B;
inline constexpr std::uint16_t Array = 0x0221;
inline constexpr std::uint16_t DefaultRowHeight = 0x0225;
inline constexpr std::uint16_t Table = 0x0236;
inline constexpr std::uint16_t Window2 = 0x023E;
inline constexpr std::uint16_t Rk = 0x027E;
inline constexpr std::uint16_t Style = 0x0293;
inline constexpr std::uint16_t FormulaOld = 0x0406;  // BIFF4 id, still written by some programs
inline constexpr std::uint16_t Format = 0x041E;
inline constexpr std::uint16_t SharedFormula = 0x04BC;
inline constexpr std::uint16_t HlinkTooltip = 0x0800;
// Opens a substream; the type field inside it takes one of the kBof values below.
inline constexpr std::uint16_t Bof = 0x0809;

// BOF substream types.
inline constexpr std::uint16_t kBofGlobals = 0x0005;
// Compared with the Bof type field to tell a worksheet substream from the globals, chart and macro
// ones.
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
inline constexpr std::uint16_t kBofChart = 0x0020;
inline constexpr std::uint16_t kBofMacro = 0x0040;

// Largest data length of one record. BiffRecordWriter::record cuts longer data into pieces of this
// size; e.g. 20000 bytes go out as 8224 + 8224 + 3552. writeStringRecord fits its characters under
// this limit.
inline constexpr std::size_t kMaxRecordData = 8224;

} // namespace sheet::io::xls::rec
