"""Fault texts shared by the models: key -> (short name, name, causes, remedies).

Causes and remedies are lists of (English, Chinese) pairs; the first pair goes into
the fault's own row, every further pair into a continuation row of the ALARM table.
"""

F = {}


def fault(key, short, en, cn, causes, remedies):
    F[key] = (short, (en, cn), causes, remedies)


fault("none", "--", "No fault", "无故障",
      [("The drive reports no fault.", "变频器无故障。")],
      [("No action is needed.", "无需处理。")])
fault("oc_acc", "OC1", "Overcurrent during acceleration", "加速过电流",
      [("Acceleration time too short for the load inertia.", "加速时间过短，负载惯量大。"),
       ("Torque boost or V/F curve too high; motor parameters wrong.", "转矩提升或V/F曲线过高；电机参数不正确。"),
       ("Restart into a rotating motor without speed tracking.", "电机旋转中直接启动，未使用转速追踪。")],
      [("Increase the acceleration time.", "延长加速时间。"),
       ("Reduce the torque boost and run motor auto-tuning.", "减小转矩提升并进行电机参数自学习。"),
       ("Select speed tracking start (P01.00 = 2).", "启动方式选择转速追踪启动（P01.00=2）。")])
fault("oc_dec", "OC2", "Overcurrent during deceleration", "减速过电流",
      [("Deceleration time too short.", "减速时间过短。"),
       ("Large inertia load without braking resistor.", "大惯量负载且未配置制动电阻。")],
      [("Increase the deceleration time.", "延长减速时间。"),
       ("Install a braking unit and resistor of suitable rating.", "加装合适的制动单元和制动电阻。")])
fault("oc_run", "OC3", "Overcurrent at constant speed", "恒速过电流",
      [("Sudden load change or mechanical jam.", "负载突变或机械卡死。"),
       ("Drive rating too small for the motor.", "变频器功率等级偏小。")],
      [("Check the load and the mechanics.", "检查负载及机械传动部分。"),
       ("Use a drive of a higher power rating.", "选用功率等级更大的变频器。")])
fault("oc_hw", "OC4", "Instantaneous hardware overcurrent", "瞬时硬件过电流",
      [("Output short circuit between phases or to earth.", "输出相间或对地短路。"),
       ("Current sensor or drive board fault.", "电流传感器或驱动板故障。")],
      [("Disconnect the motor cable and measure its insulation.", "断开电机电缆并测量绝缘。"),
       ("Contact service if the fault remains without motor.", "断开电机后仍报故障请联系售后。")])
fault("ov_acc", "OV1", "Overvoltage during acceleration", "加速过电压",
      [("Input voltage too high.", "输入电压偏高。"),
       ("The motor is driven by the load during acceleration.", "加速过程中电机被负载拖动。")],
      [("Check the supply voltage.", "检查输入电源电压。"),
       ("Remove the external driving force or add a braking resistor.", "消除外部拖动力或加装制动电阻。")])
fault("ov_dec", "OV2", "Overvoltage during deceleration", "减速过电压",
      [("Deceleration time too short; energy fed back to the DC bus.", "减速时间过短，能量回馈至直流母线。"),
       ("Braking resistor missing or its value too large.", "未接制动电阻或阻值过大。")],
      [("Increase the deceleration time or enable overvoltage stall.", "延长减速时间或使能过压失速功能。"),
       ("Install a braking resistor of the recommended value.", "按推荐值加装制动电阻。")])
fault("ov_run", "OV3", "Overvoltage at constant speed", "恒速过电压",
      [("Supply voltage fluctuates; regenerating load.", "电源电压波动或负载处于发电状态。")],
      [("Check the supply; install a braking unit.", "检查电源；加装制动单元。")])
fault("uv", "UV", "DC bus undervoltage", "母线欠压",
      [("Power failure or supply voltage too low.", "瞬时停电或输入电压过低。"),
       ("Precharge circuit fault.", "缓冲电路故障。")],
      [("Check the supply and its connections.", "检查输入电源及接线。"),
       ("Check the precharge relay and resistor.", "检查缓冲继电器及缓冲电阻。")])
fault("ol_motor", "OL1", "Motor overload", "电机过载",
      [("Load too heavy or motor stalled.", "负载过重或电机堵转。"),
       ("Motor rated current (P02.03) set too low.", "电机额定电流（P02.03）设置过小。")],
      [("Reduce the load and check the mechanics.", "减轻负载并检查机械部分。"),
       ("Set P02.03 to the nameplate current.", "按电机铭牌设置P02.03。")])
fault("ol_drive", "OL2", "Drive overload", "变频器过载",
      [("Load exceeds the drive's overload capacity.", "负载超过变频器过载能力。"),
       ("Acceleration too fast for the load.", "加速过快。")],
      [("Use a drive of a higher rating.", "选用更大功率的变频器。"),
       ("Increase the acceleration time.", "延长加速时间。")])
fault("spi", "SPI", "Input phase loss", "输入缺相",
      [("One supply phase is missing or a fuse has blown.", "输入电源缺相或熔断器熔断。")],
      [("Check the supply, the fuses and the terminals R, S, T.", "检查电源、熔断器及R、S、T端子接线。")])
fault("spo", "SPO", "Output phase loss", "输出缺相",
      [("Motor cable broken or motor winding open.", "电机电缆断线或电机绕组开路。"),
       ("Output contactor open while running.", "运行中输出接触器断开。")],
      [("Check the motor cable and the motor windings.", "检查电机电缆及电机绕组。"),
       ("Check the output contactor control.", "检查输出接触器控制逻辑。")])
fault("oh_rec", "OH1", "Rectifier module overheat", "整流模块过热",
      [("Ambient temperature too high.", "环境温度过高。"),
       ("Cooling fan stopped or air duct blocked.", "风扇停转或风道堵塞。")],
      [("Improve the cabinet ventilation.", "改善柜体通风。"),
       ("Clean the air duct; replace the fan.", "清理风道，更换风扇。")])
fault("oh_inv", "OH2", "Inverter module overheat", "逆变模块过热",
      [("Ambient temperature too high or carrier frequency too high.", "环境温度过高或载波频率过高。"),
       ("Cooling fan fault or dirty heatsink.", "风扇故障或散热器积尘。")],
      [("Reduce the carrier frequency (P00.11).", "降低载波频率（P00.11）。"),
       ("Clean the heatsink and check the fan.", "清理散热器并检查风扇。")])
fault("ef", "EF", "External fault", "外部故障",
      [("An input terminal set to external fault is active.", "设为外部故障功能的输入端子有效。")],
      [("Find and clear the external fault, then reset.", "排除外部故障后复位。")])
fault("ce", "CE", "Modbus communication fault", "Modbus通讯故障",
      [("No valid frame within the communication time-out.", "通讯超时时间内未收到有效报文。"),
       ("Baud rate or data format differs from the master.", "波特率或数据格式与主站不一致。")],
      [("Check the RS485 cable, the termination and the master.", "检查RS485电缆、终端电阻及上位机。"),
       ("Set the baud rate and format of group P14 as the master.", "按主站设置P14组波特率和数据格式。")])
fault("ite", "ItE", "Current detection fault", "电流检测故障",
      [("Current sensor or sampling circuit faulty.", "电流传感器或采样电路故障。")],
      [("Contact service to check the sensors.", "联系售后检查电流传感器。")])
fault("te", "tE", "Motor auto-tuning fault", "电机自学习故障",
      [("Motor nameplate data not entered or motor not connected.", "未设置电机铭牌参数或电机未接。"),
       ("Rotating tuning with the motor coupled to the load.", "旋转自学习时电机带载。")],
      [("Enter the nameplate data in group P02 and check the cable.", "按铭牌设置P02组参数并检查电缆。"),
       ("Uncouple the load or use static tuning.", "脱开负载或改用静态自学习。")])
fault("eep", "EEP", "EEPROM read/write fault", "EEPROM读写故障",
      [("Parameter memory damaged.", "参数存储芯片损坏。")],
      [("Restore the factory defaults; replace the control board if it remains.", "恢复出厂参数，仍故障则更换控制板。")])
fault("pide", "PIDE", "PID feedback loss", "PID反馈断线",
      [("PID feedback below the loss detection value (P13.18).", "PID反馈低于断线检测值（P13.18）。")],
      [("Check the feedback sensor and its wiring.", "检查反馈传感器及其接线。")])
fault("bce", "bCE", "Braking unit fault", "制动单元故障",
      [("Braking transistor damaged or braking resistor short-circuited.", "制动管损坏或制动电阻短路。"),
       ("Braking resistor value too small.", "制动电阻阻值过小。")],
      [("Measure the braking resistor.", "测量制动电阻。"),
       ("Use a resistor of the recommended value.", "更换为推荐阻值的制动电阻。")])
fault("end", "END", "Running time reached", "运行时间到达",
      [("The set running time (P08.18) has been reached.", "累计运行时间达到设定值（P08.18）。")],
      [("Clear the running time or set a new limit.", "清除累计运行时间或重新设定。")])
fault("ll", "LL", "Load loss", "掉载",
      [("Motor current below the load-loss level (P10.12).", "运行电流低于掉载检测值（P10.12）。"),
       ("Belt broken or coupling loose.", "皮带断裂或联轴器松脱。")],
      [("Check the mechanical transmission.", "检查机械传动部分。"),
       ("Adjust P10.12 and P10.13.", "调整P10.12和P10.13。")])
fault("gf", "GF", "Ground fault", "对地短路",
      [("Motor cable or motor insulated poorly against earth.", "电机或电缆对地绝缘不良。")],
      [("Measure the insulation with a megohmmeter after disconnecting the drive.", "断开变频器后用兆欧表测量绝缘。")])
fault("sc", "SC", "Output short circuit", "输出短路",
      [("Short circuit at the output or IGBT desaturation.", "输出短路或IGBT退饱和。"),
       ("Drive board fault.", "驱动板故障。")],
      [("Check the motor cable and the motor.", "检查电机电缆及电机。"),
       ("Contact service.", "联系售后。")])
fault("pce", "PCE", "Keypad communication fault", "键盘通讯故障",
      [("Keypad cable loose or too long.", "键盘线松动或过长。")],
      [("Reconnect the keypad; use a shielded cable.", "重新插接键盘，使用屏蔽线。")])
fault("upe", "UPE", "Parameter upload fault", "参数上传错误",
      [("Keypad memory error during parameter copy.", "参数拷贝时键盘存储出错。")],
      [("Repeat the upload; replace the keypad.", "重新上传，更换键盘。")])
fault("dne", "DNE", "Parameter download fault", "参数下载错误",
      [("Parameters in the keypad belong to another model or version.", "键盘中参数与机型或版本不符。")],
      [("Upload the parameters from a drive of the same model.", "从同型号变频器重新上传参数。")])
fault("eth", "ETH", "Ethernet communication fault", "以太网通讯故障",
      [("No valid packet within the Ethernet time-out (P23.13).", "以太网超时时间内未收到有效报文（P23.13）。"),
       ("Address conflict in the network.", "网络中IP地址冲突。")],
      [("Check the network cable and the switch.", "检查网线和交换机。"),
       ("Set a unique IP address in group P23.", "在P23组设置唯一的IP地址。")])
fault("pg", "PGE", "Encoder wire break", "编码器断线",
      [("Encoder signal missing while running.", "运行中编码器信号丢失。")],
      [("Check the encoder cable and the encoder supply.", "检查编码器电缆及电源。")])
fault("dev", "dEv", "Excessive speed deviation", "速度偏差过大",
      [("Speed feedback differs from the reference by more than P10.14.", "速度反馈与给定偏差超过P10.14。"),
       ("Load too heavy or torque limit too low.", "负载过重或转矩限幅过低。")],
      [("Check the encoder and the load.", "检查编码器和负载。"),
       ("Raise the torque limit (P03.09).", "提高转矩上限（P03.09）。")])
fault("osp", "oSP", "Motor overspeed", "电机超速",
      [("Speed exceeds the overspeed detection value (P10.16).", "转速超过超速检测值（P10.16）。")],
      [("Check the encoder settings and the speed loop gains.", "检查编码器设置和速度环参数。")])
fault("ohm", "oHM", "Motor overheat", "电机过热",
      [("Motor temperature above the threshold (P10.09).", "电机温度超过保护阈值（P10.09）。"),
       ("Motor cooling insufficient at low speed.", "低速运行时电机散热不足。")],
      [("Reduce the load; check the motor fan.", "减轻负载，检查电机风扇。"),
       ("Use forced ventilation (P02.15 = 1).", "采用强迫风冷（P02.15=1）。")])
fault("ptc", "PtC", "Motor temperature sensor fault", "电机温度传感器故障",
      [("Sensor open or short-circuited.", "温度传感器开路或短路。")],
      [("Check the sensor and the sensor type in P10.08.", "检查传感器及P10.08的类型设置。")])
fault("fan", "FAN", "Cooling fan fault", "风扇故障",
      [("Fan blocked or its supply faulty.", "风扇堵转或供电故障。")],
      [("Clean or replace the fan.", "清理或更换风扇。")])
fault("sto", "STO", "Safe torque off", "安全转矩关断",
      [("The STO inputs were opened while running.", "运行中STO输入断开。")],
      [("Close the safety circuit, then reset.", "闭合安全回路后复位。")])
fault("pof", "PoF", "Control supply fault", "控制电源故障",
      [("24 V supply overloaded or short-circuited.", "24V电源过载或短路。")],
      [("Check the external load of the 24 V terminal.", "检查24V端子外接负载。")])
fault("cpu", "CPU", "Control board processor fault", "控制板处理器故障",
      [("Watchdog time-out of the control processor.", "控制处理器看门狗超时。"),
       ("Strong interference.", "强干扰。")],
      [("Power the drive off and on again.", "断电后重新上电。"),
       ("Check the earthing and the cable shields; contact service.", "检查接地与屏蔽，联系售后。")])
fault("ver", "VER", "Software version mismatch", "软件版本不匹配",
      [("Control board and power board software do not match.", "控制板与功率板软件版本不匹配。")],
      [("Update both boards to matching versions.", "将两块板软件升级到匹配版本。")])
fault("buf", "buF", "Precharge relay fault", "缓冲继电器故障",
      [("Precharge relay did not close.", "缓冲继电器未吸合。")],
      [("Check the relay and its supply; contact service.", "检查继电器及其供电，联系售后。")])
fault("cbc", "CbC", "Pulse-by-pulse current limit fault", "逐波限流故障",
      [("Current limit active for too long.", "逐波限流持续时间过长。")],
      [("Reduce the load or increase the acceleration time.", "减轻负载或延长加速时间。")])
fault("rate", "PAE", "Rating mismatch", "参数设置错误",
      [("Motor rating does not fit the drive rating.", "电机额定值与变频器额定值不匹配。")],
      [("Check group P02 against the motor nameplate.", "按电机铭牌核对P02组参数。")])
fault("tol", "tOL", "Torque limit fault", "转矩限定故障",
      [("Torque limit reached for longer than allowed.", "转矩限幅持续时间超过允许值。")],
      [("Check the load; raise the torque limit.", "检查负载，提高转矩上限。")])
fault("ai", "ACE", "Analog input wire break", "模拟量输入断线",
      [("AI2 below 2 mA in 4-20 mA mode.", "AI2在4～20mA模式下低于2mA。")],
      [("Check the sensor and the wiring of AI2.", "检查AI2传感器及接线。")])
fault("swm", "SWM", "Motor switched while running", "运行中切换电机",
      [("Motor selection changed while the drive was running.", "运行中切换了电机选择。")],
      [("Switch the motor only at stop.", "只在停机时切换电机。")])
fault("olb", "OL4", "Braking resistor overload", "制动电阻过载",
      [("Braking duty cycle too high.", "制动使用率过高。")],
      [("Use a resistor of higher power or extend the deceleration time.", "更换大功率制动电阻或延长减速时间。")])
fault("stall", "MSP", "Motor stalled", "电机堵转",
      [("Output frequency stays near zero at current limit.", "电流限幅时输出频率接近零。")],
      [("Check the mechanics for jamming.", "检查机械是否卡死。")])
fault("ube", "UbE", "Output current imbalance", "输出电流不平衡",
      [("Motor winding or cable fault.", "电机绕组或电缆故障。")],
      [("Measure the phase resistances of the motor.", "测量电机三相电阻。")])
fault("ibe", "IbE", "Input voltage imbalance", "输入电压不平衡",
      [("Supply phases unbalanced by more than 3 %.", "输入三相电压不平衡超过3%。")],
      [("Check the supply and the transformer.", "检查电网及变压器。")])
fault("brk", "bKE", "Mechanical brake fault", "抱闸故障",
      [("Brake feedback differs from the brake command.", "抱闸反馈与抱闸指令不一致。"),
       ("Brake released too late; motor rolled back.", "抱闸打开过迟，电机溜车。")],
      [("Check the brake contactor and its feedback contact.", "检查抱闸接触器及反馈触点。"),
       ("Adjust the brake timing in group P22.", "调整P22组抱闸时序。")])
fault("ovl_load", "OLd", "Hoist overload", "起升超载",
      [("Load torque exceeds the overload setting (P22.10).", "负载转矩超过超载设定（P22.10）。")],
      [("Reduce the load.", "减轻负载。")])
# Grid-side converters (rectifiers, DC/DC units, var generators)
fault("g_ov", "GOV", "Grid overvoltage", "电网过压",
      [("Grid voltage above the limit of P01.02.", "电网电压超过P01.02设定上限。")],
      [("Check the grid and the transformer tap.", "检查电网及变压器分接头。")])
fault("g_uv", "GUV", "Grid undervoltage", "电网欠压",
      [("Grid voltage below the limit of P01.03.", "电网电压低于P01.03设定下限。"),
       ("Short supply interruption.", "电网短时中断。")],
      [("Check the grid and the incoming breaker.", "检查电网及进线断路器。"),
       ("Enable the ride-through function if allowed.", "如允许，启用低电压穿越功能。")])
fault("g_f", "GFE", "Grid frequency out of range", "电网频率异常",
      [("Grid frequency outside the window of P01.04.", "电网频率超出P01.04设定范围。")],
      [("Check the grid; widen the window if the supply is a generator.", "检查电网；发电机供电时放宽频率范围。")])
fault("g_pl", "GPL", "Grid phase loss", "电网缺相",
      [("One grid phase missing.", "电网缺一相。")],
      [("Check the fuses and the incoming cables.", "检查熔断器和进线电缆。")])
fault("pll", "PLL", "Phase lock lost", "锁相失败",
      [("Grid voltage distorted or phase sequence wrong.", "电网电压畸变或相序错误。")],
      [("Check the voltage sampling and the phase sequence.", "检查电压采样及相序。")])
fault("dc_ov", "DOV", "DC overvoltage", "直流过压",
      [("DC voltage above the trip level of P03.05.", "直流电压超过P03.05跳闸值。"),
       ("Load feeds back more energy than the grid accepts.", "负载回馈能量超过电网承受能力。")],
      [("Check the DC voltage controller gains.", "检查直流电压环参数。"),
       ("Check the grid voltage.", "检查电网电压。")])
fault("dc_uv", "DUV", "DC undervoltage", "直流欠压",
      [("DC voltage below the trip level of P03.06.", "直流电压低于P03.06跳闸值。")],
      [("Check the load and the grid.", "检查负载和电网。")])
fault("in_oc", "IOC", "Input overcurrent", "输入过流",
      [("Grid current above the trip level.", "电网电流超过跳闸值。"),
       ("Grid voltage dip while loaded.", "带载时电网电压跌落。")],
      [("Check the load and the current loop gains.", "检查负载及电流环参数。"),
       ("Check the grid.", "检查电网。")])
fault("in_oc_hw", "IHC", "Input hardware overcurrent", "输入硬件过流",
      [("Current exceeded the hardware protection level.", "电流超过硬件保护值。")],
      [("Check the reactor and the power modules.", "检查电抗器及功率模块。")])
fault("igbt_u", "IGU", "Phase U power module fault", "U相功率模块故障",
      [("Desaturation of an IGBT of phase U.", "U相IGBT退饱和。")],
      [("Check the module and its driver board.", "检查模块及驱动板。")])
fault("igbt_v", "IGV", "Phase V power module fault", "V相功率模块故障",
      [("Desaturation of an IGBT of phase V.", "V相IGBT退饱和。")],
      [("Check the module and its driver board.", "检查模块及驱动板。")])
fault("igbt_w", "IGW", "Phase W power module fault", "W相功率模块故障",
      [("Desaturation of an IGBT of phase W.", "W相IGBT退饱和。")],
      [("Check the module and its driver board.", "检查模块及驱动板。")])
fault("oh_hs", "OHS", "Heatsink overheat", "散热器过热",
      [("Heatsink above its trip temperature.", "散热器温度超过跳闸值。"),
       ("Fan or air filter blocked.", "风扇或滤网堵塞。")],
      [("Improve cooling; clean the filters.", "改善散热，清理滤网。"),
       ("Check the fans.", "检查风扇。")])
fault("oh_reac", "OHL", "Reactor overheat", "电抗器过热",
      [("Reactor temperature switch open.", "电抗器温度开关动作。")],
      [("Check the reactor cooling and the load.", "检查电抗器散热及负载。")])
fault("pre", "PRE", "Precharge fault", "预充电故障",
      [("DC voltage did not reach the precharge level in time.", "预充电时间内直流电压未达到设定值。"),
       ("Precharge resistor open.", "预充电电阻开路。")],
      [("Check the precharge contactor and resistor.", "检查预充电接触器及电阻。"),
       ("Check the DC load for short circuits.", "检查直流侧负载是否短路。")])
fault("mc", "MCE", "Main contactor fault", "主接触器故障",
      [("Contactor feedback differs from its command.", "接触器反馈与指令不一致。")],
      [("Check the contactor coil and its auxiliary contact.", "检查接触器线圈及辅助触点。")])
fault("filt", "FCE", "Filter capacitor fault", "滤波电容故障",
      [("Capacitor current of the LCL filter out of tolerance.", "LCL滤波电容电流超出允许范围。")],
      [("Check the filter capacitors and their fuses.", "检查滤波电容及其熔断器。")])
fault("cur_unb", "CUB", "Current imbalance", "电流不平衡",
      [("Phase currents differ by more than 10 %.", "三相电流偏差超过10%。")],
      [("Check the modules and the current sensors.", "检查功率模块和电流传感器。")])
fault("par", "PRL", "Parallel unit fault", "并联单元故障",
      [("A unit of the parallel system reports a fault.", "并联系统中某单元报故障。"),
       ("Parallel link cable broken.", "并联通讯线断开。")],
      [("Read the fault of the other unit.", "查看其它单元故障信息。"),
       ("Check the parallel link cable.", "检查并联通讯线。")])
fault("sync", "SYN", "Carrier synchronisation lost", "载波同步丢失",
      [("The synchronisation signal of the master is missing.", "主机同步信号丢失。")],
      [("Check the fibre or the synchronisation cable.", "检查光纤或同步线。")])
fault("ct", "CTE", "Load current transformer fault", "负载CT故障",
      [("CT polarity or ratio wrong, or CT open.", "CT极性、变比错误或CT开路。")],
      [("Check the CT wiring and P02.00 to P02.03.", "检查CT接线及P02.00～P02.03。")])
fault("harm", "HAR", "Harmonic capacity exceeded", "谐波容量超限",
      [("Harmonic current demand exceeds the rating for a long time.", "谐波电流需求长时间超过额定值。")],
      [("Limit the compensated orders or add a module.", "减少补偿次数或增加模块。")])
fault("res", "RES", "Resonance detected", "检测到谐振",
      [("Grid resonance at a compensated order.", "在补偿次数处检测到电网谐振。")],
      [("Disable the order concerned in group P05.", "在P05组关闭相应次数的补偿。")])
fault("dc_unb", "DUB", "DC voltage imbalance", "直流电压不均衡",
      [("Upper and lower DC capacitor voltages differ.", "上下直流电容电压不均衡。")],
      [("Check the capacitors and the balancing resistors.", "检查直流电容及均压电阻。")])
fault("dcdc_oc", "DOC", "DC/DC output overcurrent", "DC/DC输出过流",
      [("Output current above the limit of P02.03.", "输出电流超过P02.03限值。")],
      [("Check the load and the battery.", "检查负载和电池。")])
fault("bat", "BAT", "Battery fault", "电池故障",
      [("Battery voltage outside the window of P02.", "电池电压超出P02组设定范围。")],
      [("Check the battery and its fuse.", "检查电池及其熔断器。")])
fault("ins", "INS", "Insulation fault", "绝缘故障",
      [("Insulation resistance of the DC circuit too low.", "直流回路绝缘电阻过低。")],
      [("Locate the earth leakage on the DC side.", "查找直流侧漏电点。")])
fault("dcfuse", "DFU", "DC fuse blown", "直流熔断器熔断",
      [("A DC-link fuse opened.", "直流母线熔断器熔断。"), ("Short circuit in the DC load.", "直流负载短路。")],
      [("Find the short circuit before replacing the fuse.", "排除短路后再更换熔断器。")])
fault("acbrk", "ACB", "Incoming breaker tripped", "进线断路器跳闸",
      [("The incoming breaker opened while running.", "运行中进线断路器分闸。")],
      [("Check the breaker's protection and its auxiliary contact.", "检查断路器保护及辅助触点。")])
fault("lvrt", "LVT", "Ride-through time exceeded", "穿越时间超限",
      [("Grid voltage stayed low longer than the ride-through time (P01.09).", "电网电压跌落时间超过穿越时间（P01.09）。")],
      [("Check the grid; the converter restarts when the grid is back if P01.12 is enabled.", "检查电网；P01.12有效时电网恢复后自动再启动。")])
fault("ddc_ov", "OOV", "Output overvoltage", "输出过压",
      [("Output voltage above the trip level of P10.00.", "输出电压超过P10.00保护点。"), ("Load disconnected suddenly.", "负载突然断开。")],
      [("Check the voltage loop gains (P01.02, P01.03).", "检查电压环参数（P01.02、P01.03）。"), ("Check the load connection.", "检查负载连接。")])
fault("ddc_uv", "IUV", "Input undervoltage", "输入欠压",
      [("Input voltage below the trip level of P10.01.", "输入电压低于P10.01保护点。")],
      [("Check the DC source and its fuses.", "检查直流电源及熔断器。")])
