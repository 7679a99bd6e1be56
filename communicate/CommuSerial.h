#pragma once

#include "CommuBase.h"
#include "SerialDevice.h"

#include <string>

// The serial-port transport: port number n opens the device that setting.ini's
// SerialPorts section or the numbering rule names for "COM<n>". Bytes go out one
// frame at a time after a purge and come back one byte per delivery.
class CCommuSerial : public CCommuBase {
public:
    CCommuSerial(const tagSerialInfo& info, void* pOwner, PFN_STATE_CALLBACK pfnState,
                 PFN_RECV_CALLBACK pfnRecv);
    ~CCommuSerial() override;

    bool Connect() override;
    void Disconnect() override;
    bool ClearComBuf() override;

    // 0 for another port number, 1 for identical settings, -1 for the same port with
    // other settings.
    int IsExist(const tagSerialInfo& info) const;

    // "baud,parity,data bits,stop bits", e.g. "19200,n,8,1".
    static std::string ModeString(const tagSerialInfo& info);

protected:
    void ThreadProc_SendNormal() override;
    void ThreadProc_ReceiveNormal() override;

private:
    bool WaitReadable();

    const tagSerialInfo m_info;
    CSerialDevice m_port;
};
