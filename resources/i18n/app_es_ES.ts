<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>BtListDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>RSSI</source>
        <translation>Señal</translation>
    </message>
</context>
<context>
    <name>FirmwareUpgrader</name>
    <message>
        <source>New version available: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current version is up to date</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GData</name>
    <message>
        <source>Fail</source>
        <translation>Error</translation>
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
    <name>KeypadDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>q</source>
        <translation>q</translation>
    </message>
    <message>
        <source>w</source>
        <translation>w</translation>
    </message>
    <message>
        <source>e</source>
        <translation>e</translation>
    </message>
    <message>
        <source>r</source>
        <translation>r</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>u</source>
        <translation>u</translation>
    </message>
    <message>
        <source>i</source>
        <translation>i</translation>
    </message>
    <message>
        <source>o</source>
        <translation>o</translation>
    </message>
    <message>
        <source>p</source>
        <translation>p</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>d</source>
        <translation>d</translation>
    </message>
    <message>
        <source>f</source>
        <translation>f</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>j</source>
        <translation>j</translation>
    </message>
    <message>
        <source>k</source>
        <translation>k</translation>
    </message>
    <message>
        <source>l</source>
        <translation>l</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>c</source>
        <translation>c</translation>
    </message>
    <message>
        <source>v</source>
        <translation>v</translation>
    </message>
    <message>
        <source>b</source>
        <translation>b</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>.?123</source>
        <translation>.?123</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espacio</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Intro</translation>
    </message>
</context>
<context>
    <name>MailDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Enter your email to see you result</source>
        <translation>Correo para recibir el resultado</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>v0.0.4</source>
        <translation>v0.0.4</translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation>Escriba el nombre</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Niña</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Niño</translation>
    </message>
    <message>
        <source>Year-Month-Date</source>
        <translation>Año-Mes-Día</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Año</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mes</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Día</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>Nacimiento</translation>
    </message>
    <message>
        <source>Refer</source>
        <translation>Derivar</translation>
    </message>
    <message>
        <source>SPHL</source>
        <translation>SPHL</translation>
    </message>
    <message>
        <source>SPH</source>
        <translation>SPH</translation>
    </message>
    <message>
        <source>SPHR</source>
        <translation>SPHR</translation>
    </message>
    <message>
        <source>CYLL</source>
        <translation>CYLL</translation>
    </message>
    <message>
        <source>CYL</source>
        <translation>CYL</translation>
    </message>
    <message>
        <source>CYLR</source>
        <translation>CYLR</translation>
    </message>
    <message>
        <source>Pass</source>
        <translation>Aprobado</translation>
    </message>
    <message>
        <source>IPD</source>
        <translation>IPD</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>PD</source>
        <translation>PD</translation>
    </message>
    <message>
        <source>OD</source>
        <translation>OD</translation>
    </message>
    <message>
        <source>OS</source>
        <translation>OS</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>AXISL</source>
        <translation>AXISL</translation>
    </message>
    <message>
        <source>AXIS</source>
        <translation>AXIS</translation>
    </message>
    <message>
        <source>AXISR</source>
        <translation>AXISR</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Factory Settings</source>
        <translation>Ajustes de fábrica</translation>
    </message>
    <message>
        <source>Screen Timeout</source>
        <translation>Tiempo de espera</translation>
    </message>
    <message>
        <source>Referral</source>
        <translation>Derivación</translation>
    </message>
    <message>
        <source>Time Zone</source>
        <translation>Zona horaria</translation>
    </message>
    <message>
        <source>System Update</source>
        <translation>Actualizar sistema</translation>
    </message>
    <message>
        <source>Machine ID</source>
        <translation>ID del equipo</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Región</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parámetros</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Pitch Calibration</source>
        <translation>Calibrar inclinación</translation>
    </message>
    <message>
        <source>Sensor Calibration</source>
        <translation>Calibrar sensores</translation>
    </message>
    <message>
        <source>Distance Calibration</source>
        <translation>Calibrar distancia</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Activar</translation>
    </message>
    <message>
        <source>Email Address</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Video Export</source>
        <translation>Envío de vídeo</translation>
    </message>
    <message>
        <source>Arnold</source>
        <translation>Arnold</translation>
    </message>
    <message>
        <source>Arthur2</source>
        <translation>Arthur2</translation>
    </message>
    <message>
        <source>Matta/Silbert</source>
        <translation>Matta/Silbert</translation>
    </message>
    <message>
        <source>sensitivity: 98% specificity: 68%</source>
        <translation>sensibilidad: 98% especificidad: 68%</translation>
    </message>
    <message>
        <source>Indication of source: J AAPOS. 2008; 12:490-492</source>
        <translation>Fuente: J AAPOS. 2008; 12:490-492</translation>
    </message>
    <message>
        <source>In regions/countries where these is universal healthcare, you can choose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the &quot;Matta/Silbert&quot;. It may be beneficial to optimise sensitivity, so that </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more children enter into optometry care and few problems are missed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sensitivity: 73% specificity: 92%</source>
        <translation>sensibilidad: 73% especificidad: 92%</translation>
    </message>
    <message>
        <source>Indication of source: J AAPOS. 2011; 15:551-555</source>
        <translation>Fuente: J AAPOS. 2011; 15:551-555</translation>
    </message>
    <message>
        <source>In regions where resources are scarce, you can choose the &quot;Arthur2&quot;.</source>
        <translation>En regiones con pocos recursos puede elegir &quot;Arthur2&quot;.</translation>
    </message>
    <message>
        <source>It may be more cost effective to target high specificity to minimize</source>
        <translation>Priorizar la especificidad puede ser más rentable al reducir las</translation>
    </message>
    <message>
        <source>false referrals.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sensitivity: 92% specificity: 90%</source>
        <translation>sensibilidad: 92% especificidad: 90%</translation>
    </message>
    <message>
        <source>Arnold is best at maximizing sensitivity and specificity for the latest AAPOS </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>referral criteria.You can choose “Arnold” for routine check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Screening
results</source>
        <translation>Resultados
de cribado</translation>
    </message>
    <message>
        <source>ChangeTime Zone</source>
        <translation>Cambiar zona horaria</translation>
    </message>
    <message>
        <source>Select the time zone where the device is located</source>
        <translation>Elija la zona horaria donde está el equipo</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Zona</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1 minuto</translation>
    </message>
    <message>
        <source>ScreenTimeout</source>
        <translation>Tiempo de espera</translation>
    </message>
    <message>
        <source>Auto-Poweroff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-Timeout</source>
        <translation>Suspensión</translation>
    </message>
    <message>
        <source>Choose the auto timeout and auto power off time you desire.</source>
        <translation>Elija el tiempo de suspensión y de apagado automático.</translation>
    </message>
    <message>
        <source>Enter the ID of the printer</source>
        <translation>ID de la impresora</translation>
    </message>
    <message>
        <source>Please enter printer ID</source>
        <translation>Escriba el ID</translation>
    </message>
    <message>
        <source>Print Test Page</source>
        <translation>Hoja de prueba</translation>
    </message>
    <message>
        <source>BT Printer</source>
        <translation>Impresora BT</translation>
    </message>
    <message>
        <source>Product Model: 7T-Q52</source>
        <translation>Modelo: 7T-Q52</translation>
    </message>
    <message>
        <source>V1.0.0</source>
        <translation>V1.0.0</translation>
    </message>
    <message>
        <source>America</source>
        <translation>Estados Unidos</translation>
    </message>
    <message>
        <source>India</source>
        <translation>India</translation>
    </message>
    <message>
        <source>China</source>
        <translation>China</translation>
    </message>
    <message>
        <source>Select Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Select Wi-Fi</source>
        <translation>Elegir Wi-Fi</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Distancia</translation>
    </message>
    <message>
        <source>Brightness </source>
        <translation>Brillo</translation>
    </message>
    <message>
        <source>DR</source>
        <translation>DR</translation>
    </message>
    <message>
        <source>AUTO OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Incl.</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>Please Input Email</source>
        <translation>Escriba el correo</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Date is not valid!</source>
        <translation>¡Fecha no válida!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Low Battery</source>
        <translation>Batería baja</translation>
    </message>
    <message>
        <source>20% battery remaining</source>
        <translation>Queda un 20% de batería</translation>
    </message>
    <message>
        <source>Power Off</source>
        <translation>Apagar</translation>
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
        <source>N/A</source>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1 hora</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 minutos</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 minutos</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 minutos</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Connect Failed!</source>
        <translation>¡Error de conexión!</translation>
    </message>
    <message>
        <source>Connect to Network</source>
        <translation>Conectar a la red</translation>
    </message>
    <message>
        <source>Connect to Printer Failed!</source>
        <translation>¡Error al conectar la impresora!</translation>
    </message>
    <message>
        <source>Data is processing,please wait...</source>
        <translation>Procesando datos, espere...</translation>
    </message>
    <message>
        <source>Data processing failed: %1</source>
        <translation>Error al procesar los datos: %1</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Delete Records</source>
        <translation>Borrar registros</translation>
    </message>
    <message>
        <source>Email Address not set!</source>
        <translation>¡Falta el correo!</translation>
    </message>
    <message>
        <source>File is downloading, Please wait...</source>
        <translation>Descargando, espere...</translation>
    </message>
    <message>
        <source>Matta</source>
        <translation>Matta</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>No New Version!</source>
        <translation>¡No hay versión nueva!</translation>
    </message>
    <message>
        <source>No Printer ID Config!</source>
        <translation>¡Falta el ID de la impresora!</translation>
    </message>
    <message>
        <source>No Record Selected</source>
        <translation>Ningún registro elegido</translation>
    </message>
    <message>
        <source>Not Saved</source>
        <translation>No guardada</translation>
    </message>
    <message>
        <source>Open File Error</source>
        <translation>Error al abrir el archivo</translation>
    </message>
    <message>
        <source>Please select ONE record</source>
        <translation>Elija un solo registro</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Save File Error</source>
        <translation>Error al guardar el archivo</translation>
    </message>
    <message>
        <source>Stop Update</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>System Update Failed!</source>
        <translation>¡Error al actualizar!</translation>
    </message>
    <message>
        <source>System Update Success!</source>
        <translation>¡Sistema actualizado!</translation>
    </message>
    <message>
        <source>The pupil image has been sent to your email.</source>
        <translation>Imagen enviada a su correo.</translation>
    </message>
    <message>
        <source>The text may not contain &quot;|&quot; or a line break.</source>
        <translation>El texto no admite &quot;|&quot; ni saltos de línea.</translation>
    </message>
    <message>
        <source>UTC+00: Universal Coordinated Time</source>
        <translation>UTC+00: Tiempo universal</translation>
    </message>
    <message>
        <source>UTC+01: European Central Time</source>
        <translation>UTC+01: Hora de Europa central</translation>
    </message>
    <message>
        <source>UTC+02: Eastern European Time</source>
        <translation>UTC+02: Hora de Europa oriental</translation>
    </message>
    <message>
        <source>UTC+03: Eastern African Time</source>
        <translation>UTC+03: Hora de África oriental</translation>
    </message>
    <message>
        <source>UTC+04: Near East Time</source>
        <translation>UTC+04: Hora de Oriente Próximo</translation>
    </message>
    <message>
        <source>UTC+05: Pakistan Lahore Time</source>
        <translation>UTC+05: Hora de Pakistán (Lahore)</translation>
    </message>
    <message>
        <source>UTC+06: Bangladesh Standard Time</source>
        <translation>UTC+06: Hora estándar de Bangladés</translation>
    </message>
    <message>
        <source>UTC+07: Vietnam Standard Time</source>
        <translation>UTC+07: Hora estándar de Vietnam</translation>
    </message>
    <message>
        <source>UTC+08: China Standard Time</source>
        <translation>UTC+08: Hora estándar de China</translation>
    </message>
    <message>
        <source>UTC+09: Japan Standard Time</source>
        <translation>UTC+09: Hora estándar de Japón</translation>
    </message>
    <message>
        <source>UTC+10: Australia Eastern Time</source>
        <translation>UTC+10: Hora de Australia oriental</translation>
    </message>
    <message>
        <source>UTC+11: Solomon Standard Time</source>
        <translation>UTC+11: Hora de las Islas Salomón</translation>
    </message>
    <message>
        <source>UTC+12: New Zealand Standard Time</source>
        <translation>UTC+12: Hora de Nueva Zelanda</translation>
    </message>
    <message>
        <source>UTC+5.5: Indian Standard Time</source>
        <translation>UTC+5.5: Hora estándar de la India</translation>
    </message>
    <message>
        <source>UTC-01: Central African Time</source>
        <translation>UTC-01: Hora de África central</translation>
    </message>
    <message>
        <source>UTC-02: Noronha Standard Time</source>
        <translation>UTC-02: Hora de Noronha</translation>
    </message>
    <message>
        <source>UTC-03: Brazil Eastern Time</source>
        <translation>UTC-03: Hora del este de Brasil</translation>
    </message>
    <message>
        <source>UTC-04: Virgin Islands Time</source>
        <translation>UTC-04: Hora de las Islas Vírgenes</translation>
    </message>
    <message>
        <source>UTC-05: Eastern Standard Time</source>
        <translation>UTC-05: Hora estándar del Este</translation>
    </message>
    <message>
        <source>UTC-06: Central Standard Time</source>
        <translation>UTC-06: Hora estándar central</translation>
    </message>
    <message>
        <source>UTC-07: Mountain Standard Time</source>
        <translation>UTC-07: Hora de la Montaña</translation>
    </message>
    <message>
        <source>UTC-08: Pacific Standard Time</source>
        <translation>UTC-08: Hora estándar del Pacífico</translation>
    </message>
    <message>
        <source>UTC-09: Alaska Standard Time</source>
        <translation>UTC-09: Hora estándar de Alaska</translation>
    </message>
    <message>
        <source>UTC-10: Hawaii Standard Time</source>
        <translation>UTC-10: Hora estándar de Hawái</translation>
    </message>
    <message>
        <source>UTC-11: Midway Islands Time</source>
        <translation>UTC-11: Hora de las Islas Midway</translation>
    </message>
    <message>
        <source>User Name cannot be empry!</source>
        <translation>¡Falta el nombre!</translation>
    </message>
    <message>
        <source>User Name cannot contain &quot;,&quot; or &quot;|&quot;!</source>
        <translation>El nombre no admite &quot;,&quot; ni &quot;|&quot;</translation>
    </message>
    <message>
        <source>Vedio File Open Failed!</source>
        <translation>¡Error al abrir el vídeo!</translation>
    </message>
    <message>
        <source>Version Check Failed!</source>
        <translation>¡Error al comprobar la versión!</translation>
    </message>
    <message>
        <source>Version List File Download Failed!</source>
        <translation>¡Error al bajar la lista de versiones!</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versión: %1</translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation>Espere...</translation>
    </message>
    <message>
        <source>WiFi Printer</source>
        <translation>Impresora red</translation>
    </message>
    <message>
        <source>Wrong Password!</source>
        <translation>¡Contraseña incorrecta!</translation>
    </message>
    <message>
        <source>AUTO ON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network is not ready!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Open Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to the unsafe network?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MsgDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Messge</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
</context>
<context>
    <name>NumKeypadDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
</context>
<context>
    <name>ProgressDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
</context>
<context>
    <name>TimeDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>1 Minute</source>
        <translation>1 minuto</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 minutos</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 minutos</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 minutos</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1 hora</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nunca</translation>
    </message>
</context>
<context>
    <name>UploadDlg</name>
    <message>
        <source>Data is processing, Please wait...</source>
        <translation>Procesando datos, espere...</translation>
    </message>
    <message>
        <source>File is downloading, Please wait...</source>
        <translation>Descargando, espere...</translation>
    </message>
    <message>
        <source>It is printing, Please wait...</source>
        <translation>Imprimiendo, espere...</translation>
    </message>
    <message>
        <source>Version checking, Please wait...</source>
        <translation>Comprobando versión, espere...</translation>
    </message>
    <message>
        <source>Sending Result, Please wait...</source>
        <translation>Enviando resultados, espere...</translation>
    </message>
    <message>
        <source>Mail is Sending, Please wait...</source>
        <translation>Enviando correo, espere...</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
</context>
<context>
    <name>WifiPwdDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
</context>
<context>
    <name>ZoneDlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>UTC+00: Universal Coordinated Time</source>
        <translation>UTC+00: Tiempo universal</translation>
    </message>
    <message>
        <source>UTC+01: European Central Time</source>
        <translation>UTC+01: Hora de Europa central</translation>
    </message>
    <message>
        <source>UTC+02: Eastern European Time</source>
        <translation>UTC+02: Hora de Europa oriental</translation>
    </message>
    <message>
        <source>UTC+03: Eastern African Time</source>
        <translation>UTC+03: Hora de África oriental</translation>
    </message>
    <message>
        <source>UTC+04: Near East Time</source>
        <translation>UTC+04: Hora de Oriente Próximo</translation>
    </message>
    <message>
        <source>UTC+05: Pakistan Lahore Time</source>
        <translation>UTC+05: Hora de Pakistán (Lahore)</translation>
    </message>
    <message>
        <source>UTC+5.5: Indian Standard Time</source>
        <translation>UTC+5.5: Hora estándar de la India</translation>
    </message>
    <message>
        <source>UTC+06: Bangladesh Standard Time</source>
        <translation>UTC+06: Hora estándar de Bangladés</translation>
    </message>
    <message>
        <source>UTC+07: Vietnam Standard Time</source>
        <translation>UTC+07: Hora estándar de Vietnam</translation>
    </message>
    <message>
        <source>UTC+08: China Standard Time</source>
        <translation>UTC+08: Hora estándar de China</translation>
    </message>
    <message>
        <source>UTC+09: Japan Standard Time</source>
        <translation>UTC+09: Hora estándar de Japón</translation>
    </message>
    <message>
        <source>UTC+10: Australia Eastern Time</source>
        <translation>UTC+10: Hora de Australia oriental</translation>
    </message>
    <message>
        <source>UTC+11: Solomon Standard Time</source>
        <translation>UTC+11: Hora de las Islas Salomón</translation>
    </message>
    <message>
        <source>UTC+12: New Zealand Standard Time</source>
        <translation>UTC+12: Hora de Nueva Zelanda</translation>
    </message>
    <message>
        <source>UTC-01: Central African Time</source>
        <translation>UTC-01: Hora de África central</translation>
    </message>
    <message>
        <source>UTC-02: Noronha Standard Time</source>
        <translation>UTC-02: Hora de Noronha</translation>
    </message>
    <message>
        <source>UTC-03: Brazil Eastern Time</source>
        <translation>UTC-03: Hora del este de Brasil</translation>
    </message>
    <message>
        <source>UTC-04: Virgin Islands Time</source>
        <translation>UTC-04: Hora de las Islas Vírgenes</translation>
    </message>
    <message>
        <source>UTC-05: Eastern Standard Time</source>
        <translation>UTC-05: Hora estándar del Este</translation>
    </message>
    <message>
        <source>UTC-06: Central Standard Time</source>
        <translation>UTC-06: Hora estándar central</translation>
    </message>
    <message>
        <source>UTC-07: Mountain Standard Time</source>
        <translation>UTC-07: Hora de la Montaña</translation>
    </message>
    <message>
        <source>UTC-08: Pacific Standard Time</source>
        <translation>UTC-08: Hora estándar del Pacífico</translation>
    </message>
    <message>
        <source>UTC-09: Alaska Standard Time</source>
        <translation>UTC-09: Hora estándar de Alaska</translation>
    </message>
    <message>
        <source>UTC-10: Hawaii Standard Time</source>
        <translation>UTC-10: Hora estándar de Hawái</translation>
    </message>
    <message>
        <source>UTC-11: Midway Islands Time</source>
        <translation>UTC-11: Hora de las Islas Midway</translation>
    </message>
</context>
<context>
    <name>versiondlg</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Switch to Version</source>
        <translation>Cambiar de versión</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Version Check Failed!</source>
        <translation>¡Error al comprobar la versión!</translation>
    </message>
    <message>
        <source>Switch to %1</source>
        <translation>Cambiar a %1</translation>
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
        <source>System Switch Success!</source>
        <translation>¡Cambio de sistema hecho!</translation>
    </message>
    <message>
        <source>System Switch Failed!</source>
        <translation>¡Error al cambiar de sistema!</translation>
    </message>
</context>
</TS>
