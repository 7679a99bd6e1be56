#pragma once

#include "CommuBase.h"
#include "SerialDevice.h"

#include <string>

// The serial-port transport: port number n opens the device that setting.ini's
// SerialPorts section or the numbering rule names for "COM<n>". Bytes go out one
// frame at a time after a purge; what has arrived is read and delivered in one chunk.
class CCommuSerial : public CCommuBase {
public:
    CCommuSerial(const tagSerialInfo& info, void* pOwner, PFN_STATE_CALLBACK pfnState,
                 PFN_RECV_CALLBACK pfnRecv);
    ~CCommuSerial() override;

    bool Connect() override;
    void Disconnect() override;
    bool ClearComBuf() override;
    // A frame fits the driver's output queue: it is written on the calling thread.
    bool SendFrame(const uint8_t* pData, int nLength) override;

    // 0 for another port number, 1 for identical settings, -1 for the same port with
    // other settings.
    int IsExist(const tagSerialInfo& info) const;

    // "baud,parity,data bits,stop bits", e.g. "19200,n,8,1".
    static std::string ModeString(const tagSerialInfo& info);

    int AnswerFd() const override;
    bool ReadAnswers() override;

protected:
    bool CanWaiterRead() const override { return true; }
    void ThreadProc_SendNormal() override;
    void ThreadProc_ReceiveNormal() override;

private:
    // Purges late input and writes a frame; the caller holds m_lock.
    void WriteFrame(const uint8_t* pData, size_t nLength);
    // The poll events of the port (0 on stop or error).
    short WaitReadable() const;
    // Reads what is queued in one call and delivers it as one chunk; the bytes read.
    size_t ReadAvailable();

    const tagSerialInfo m_info;
    CSerialDevice m_port;
};
