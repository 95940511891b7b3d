<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
    <context>
        <name>GData</name>
        <message>
            <source>Fail</source>
            <translation>Fallo</translation>
        </message>
        <message>
            <source>Open printer failed</source>
            <translation>No se pudo abrir la impresora</translation>
        </message>
        <message>
            <source>Printer init failed</source>
            <translation>Error al inicializar la impresora</translation>
        </message>
        <message>
            <source>Failed to connect to host!</source>
            <translation>Error al conectar al servidor</translation>
        </message>
        <message>
            <source>Failed to login!</source>
            <translation>Error al iniciar sesión</translation>
        </message>
        <message>
            <source>Failed to send mail!</source>
            <translation>Error al enviar correo</translation>
        </message>
        <message>
            <source>Failed to open attachment file</source>
            <translation>Error al abrir el adjunto</translation>
        </message>
    </context>
    <context>
        <name>MainDialog</name>
        <message>
            <source>Dialog</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>v0.0.4</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Please enter your name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Female</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Male</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Year-Month-Date</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Year</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Month</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Day</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>-</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Birthday</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Refer</source>
            <translation>Derivar</translation>
        </message>
        <message>
            <source>SPHL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>SPH</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>SPHR</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CYLL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CYL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CYLR</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pass</source>
            <translation>Aprobado</translation>
        </message>
        <message>
            <source>IPD</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>mm</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>PD</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OD</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OS</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AXISL</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AXIS</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AXISR</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Language</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Wi-Fi</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Factory Settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Screen Timeout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Referral</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Time Zone</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>System Update</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Machine ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Region</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Parameter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select All</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>+</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>0</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch Calibration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sensor Calibration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance Calibration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Email Address</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Video Export</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Arnold</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Arthur2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Matta/Silbert</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>sensitivity: 98% specificity: 68%</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Indication of source: J AAPOS. 2008; 12:490-492</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>In regions/countries where these is universal healthcare, you can choose</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>the "Matta/Silbert". It may be beneficial to optimise sensitivity, so that </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>more children enter into optometry care and few problems are missed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>sensitivity: 73% specificity: 92%</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Indication of source: J AAPOS. 2011; 15:551-555</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>In regions where resources are scarce, you can choose the "Arthur2".</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>It may be more cost effective to target high specificity to minimize</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>false referrals.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>sensitivity: 92% specificity: 90%</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Arnold is best at maximizing sensitivity and specificity for the latest AAPOS </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>referral criteria.You can choose “Arnold” for routine check.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Screening
results</source>
            <translation>Resultados
de cribado</translation>
        </message>
        <message>
            <source>ChangeTime Zone</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select the time zone where the device is located</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Zone</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>1 Minute</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ScreenTimeout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Auto-Poweroff</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Auto-Timeout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose the auto timeout and auto power off time you desire.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enter the ID of the printer</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Please enter printer ID</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Print Test Page</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>BT Printer</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Product Model: 7T-Q52</source>
            <translation>Modelo: 7T-Q52</translation>
        </message>
        <message>
            <source>V1.0.0</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>America</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>India</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>China</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select Server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select Language</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select Wi-Fi</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Distance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Brightness </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>DR</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>AUTO OFF</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pitch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>3</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Please Input Email</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Error</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date is not valid!</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Low Battery</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>20% battery remaining</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Power Off</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Yes</source>
            <translation>Sí</translation>
        </message>
        <message>
            <source>No</source>
            <translation>No</translation>
        </message>
        <message>
            <source>Please lower the ambient brightness to below 20</source>
            <translation>Baja el brillo a &lt;20</translation>
        </message>
        <message>
            <source>Please move the cross sign to the center</source>
            <translation>Mueve la cruz al centro</translation>
        </message>
        <message>
            <source>AUTO ON</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>N/A</source>
            <translation>N/D</translation>
        </message>
        <message>
            <source>Please wait</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
