#pragma once

#include <QString>
#include <cstdint>

// The USBXpress operations the acquisition modules use. Real USBXpress
// hardware is not supported on Linux: this backend reaches simulated modules,
// each a Unix socket named "<vendor>_<product>_<serial>.sock" in the folder
// PastaUsbXpress(). A simulated device may also listen on "<same name>.latch":
// latch reads and writes of a handle opened on it then go to the device over
// that control channel (request 'R' or 'W' mask value, answered by one byte:
// the latch, or 0 when written); without one the latch is kept here.
using SI_STATUS = int;
using SI_HANDLE = int;  // -1: none

constexpr SI_STATUS SI_SUCCESS = 0x00;
constexpr SI_STATUS SI_INVALID_HANDLE = 0x01;
constexpr SI_STATUS SI_READ_ERROR = 0x02;
constexpr SI_STATUS SI_WRITE_ERROR = 0x04;
constexpr SI_STATUS SI_INVALID_PARAMETER = 0x06;
constexpr SI_STATUS SI_DEVICE_IO_FAILED = 0x08;
constexpr SI_STATUS SI_READ_TIMED_OUT = 0x0D;
constexpr SI_STATUS SI_DEVICE_NOT_FOUND = 0xFF;

constexpr unsigned SI_RETURN_SERIAL_NUMBER = 0;
constexpr unsigned SI_RETURN_VID = 3;
constexpr unsigned SI_RETURN_PID = 4;
constexpr int SI_MAX_DEVICE_STRLEN = 256;

// $VORAN_USBXPRESS when set, else "voran-usbxpress" in the temporary folder.
QString PastaUsbXpress();

SI_STATUS SI_GetNumDevices(unsigned* numero);
// Texts of the devices found by the last SI_GetNumDevices.
SI_STATUS SI_GetProductString(unsigned indice, char* texto, unsigned opcao);
SI_STATUS SI_Open(unsigned indice, SI_HANDLE* handle);
SI_STATUS SI_Close(SI_HANDLE handle);
// Waits up to prazoMs (as an overlapped read's wait would; 100 ms when negative)
// for the first byte, then takes what is there (up to n).
SI_STATUS SI_Read(SI_HANDLE handle, void* buffer, unsigned n, unsigned* lidos, int prazoMs = -1);
SI_STATUS SI_Write(SI_HANDLE handle, const void* buffer, unsigned n, unsigned* escritos);
SI_STATUS SI_FlushBuffers(SI_HANDLE handle, std::uint8_t transmissao, std::uint8_t recepcao);
SI_STATUS SI_CheckRXQueue(SI_HANDLE handle, unsigned* bytes, unsigned* status);
SI_STATUS SI_SetBaudRate(SI_HANDLE handle, unsigned baud);
SI_STATUS SI_SetLineControl(SI_HANDLE handle, std::uint16_t linha);
SI_STATUS SI_SetFlowControl(SI_HANDLE handle, std::uint8_t cts, std::uint8_t rts, std::uint8_t dtr,
                            std::uint8_t dsr, std::uint8_t dcd, bool xonXoff);
SI_STATUS SI_ReadLatch(SI_HANDLE handle, std::uint8_t* latch);
SI_STATUS SI_WriteLatch(SI_HANDLE handle, std::uint8_t mascara, std::uint8_t valor);
